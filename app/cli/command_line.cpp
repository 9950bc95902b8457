#include "app/cli/command_line.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// One argument: `key=value`, or a bare word or quoted string (no key).
struct TArgument {
  std::string Key;  // lower case; empty for a bare word
  std::string Value;
  bool Quoted = false;  // the value came (partly) from quotes, so it is never a keyword
};

// A command's text split into its arguments; false with `error` for an unterminated quote.
bool SplitArguments(std::string_view text, std::vector<TArgument>& arguments, std::string& error) {
  size_t i = 0;
  while (i < text.size()) {
    if (IsBlank(text[i])) {
      ++i;
      continue;
    }
    TArgument argument;
    std::string word;
    bool sawEquals = false;
    while (i < text.size() && !IsBlank(text[i])) {
      const char c = text[i];
      if (c == '"' || c == '\'') {
        const size_t close = text.find(c, i + 1);
        if (close == std::string_view::npos) {
          error = "unterminated quote in \"" + std::string(text) + "\"";
          return false;
        }
        word.append(text.substr(i + 1, close - i - 1));
        argument.Quoted = true;
        i = close + 1;
      } else if (c == '=' && !sawEquals && !argument.Quoted && !word.empty()) {
        sawEquals = true;
        argument.Key = Lower(word);
        word.clear();
        ++i;
      } else {
        word.push_back(c);
        ++i;
      }
    }
    argument.Value = std::move(word);
    arguments.push_back(std::move(argument));
  }
  return true;
}

// The arguments of one command as it is parsed: each must be used once, so that a misspelt or
// misplaced one is a usage error rather than silently ignored.
class TArguments {
 public:
  TArguments(std::string command, std::vector<TArgument> arguments)
      : command_(std::move(command)), arguments_(std::move(arguments)), used_(arguments_.size(), false) {}

  // The next unused bare word or quoted string.
  std::optional<TArgument> Positional() {
    for (size_t i = 0; i < arguments_.size(); ++i) {
      if (!used_[i] && arguments_[i].Key.empty()) {
        used_[i] = true;
        return arguments_[i];
      }
    }
    return std::nullopt;
  }
  std::optional<std::string> Value(std::string_view key) {
    std::optional<std::string> value;
    for (size_t i = 0; i < arguments_.size(); ++i) {
      if (!used_[i] && arguments_[i].Key == key) {
        if (value) Fail(std::string(key) + "= is given twice");
        used_[i] = true;
        value = arguments_[i].Value;
      }
    }
    return value;
  }
  // A bare (unquoted) word used as a switch.
  bool Flag(std::string_view word) {
    bool found = false;
    for (size_t i = 0; i < arguments_.size(); ++i) {
      if (!used_[i] && arguments_[i].Key.empty() && !arguments_[i].Quoted &&
          Lower(arguments_[i].Value) == word) {
        used_[i] = true;
        found = true;
      }
    }
    return found;
  }
  // A keyword value among `choices`; the index of the one given, or `fallback` when the key is absent.
  int Choice(std::string_view key, const std::vector<std::string_view>& choices, int fallback) {
    const std::optional<std::string> value = Value(key);
    if (!value) return fallback;
    const std::string lower = Lower(*value);
    for (size_t i = 0; i < choices.size(); ++i) {
      if (lower == choices[i]) return static_cast<int>(i);
    }
    std::string list;
    for (std::string_view choice : choices) list.append(list.empty() ? "" : "|").append(choice);
    Fail(std::string(key) + "=" + *value + " is not one of " + list);
    return fallback;
  }
  std::optional<long long> Number(std::string_view key, long long low, long long high) {
    const std::optional<std::string> value = Value(key);
    if (!value) return std::nullopt;
    return CheckedNumber(std::string(key) + "=", *value, low, high);
  }
  long long CheckedNumber(const std::string& what, const std::string& text, long long low, long long high) {
    long long number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, number);
    if (text.empty() || status != std::errc() || stop != end) {
      Fail(what + text + " is not a number");
      return low;
    }
    if (number < low || number > high) {
      Fail(what + text + " is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")");
      return low;
    }
    return number;
  }
  std::string RequiredPositional(std::string_view what) {
    const std::optional<TArgument> argument = Positional();
    if (!argument) {
      Fail("\"" + command_ + "\" needs " + std::string(what));
      return {};
    }
    return argument->Value;
  }
  // Every argument was used; otherwise the first one left is the error.
  void Finish() {
    for (size_t i = 0; i < arguments_.size() && error_.empty(); ++i) {
      if (used_[i]) continue;
      const TArgument& argument = arguments_[i];
      Fail("\"" + command_ + "\" does not take " +
           (argument.Key.empty() ? "\"" + argument.Value + "\"" : argument.Key + "="));
    }
  }
  void Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
  }
  const std::string& Error() const { return error_; }

 private:
  std::string command_;
  std::vector<TArgument> arguments_;
  std::vector<bool> used_;
  std::string error_;
};

// Rooted is on in both generation dialogs; "unrooted" (or rooted=no) turns it off.
bool ParseRooted(TArguments& arguments) {
  const bool rooted = arguments.Flag("rooted");
  const bool unrooted = arguments.Flag("unrooted");
  if (rooted && unrooted) arguments.Fail("rooted and unrooted exclude each other");
  return !unrooted;
}

// One bare keyword among `choices`, required: its index, or -1 after a usage error.
int KeywordPositional(TArguments& arguments, const std::string& word,
                      const std::vector<std::string_view>& choices) {
  std::string list;
  for (std::string_view choice : choices) list.append(list.empty() ? "" : "|").append(choice);
  const std::optional<TArgument> given = arguments.Positional();
  if (given && !given->Quoted) {
    const std::string lower = Lower(given->Value);
    for (size_t i = 0; i < choices.size(); ++i) {
      if (lower == choices[i]) return static_cast<int>(i);
    }
  }
  arguments.Fail(given ? "\"" + word + " " + given->Value + "\": not one of " + list
                       : "\"" + word + "\" needs one of " + list);
  return -1;
}

// Every bare word and quoted string left, in order (labels; a quoted one may hold blanks).
std::vector<std::string> AllPositionals(TArguments& arguments) {
  std::vector<std::string> values;
  while (std::optional<TArgument> argument = arguments.Positional()) {
    values.push_back(std::move(argument->Value));
  }
  return values;
}

// The value a triplet or quartet table shows: d (the dialogs' default), s, SD, SJA, or all ten.
uint16_t ParseTripletValue(TArguments& arguments, bool allowAll) {
  static constexpr uint16_t kValueFlags[] = {0x40, 0x80, 0x8, 0x800, 0x400};
  const int value = allowAll ? arguments.Choice("value", {"d", "s", "sd", "sja", "all"}, 0)
                             : arguments.Choice("value", {"d", "s", "sd", "sja"}, 0);
  return kValueFlags[value];
}

uint16_t ParseNniVariant(TArguments& arguments) {
  static constexpr uint16_t kVariantFlags[] = {0x1000, 0x2000, 0x4000};
  return kVariantFlags[arguments.Choice("variant", {"dra", "drs", "dus"}, 0)];
}

// The distance flags of a measure (the submenu's items: 0 partitions ... 4 quartets).
uint16_t MeasureFlags(TArguments& arguments, int measure, bool allowAll) {
  switch (measure) {
    case 0:
      return 1;
    case 1:
      return 0x8000;
    case 2:
      return ParseNniVariant(arguments);
    case 3:
      return static_cast<uint16_t>(2 | ParseTripletValue(arguments, allowAll));
    default:
      return static_cast<uint16_t>(4 | ParseTripletValue(arguments, allowAll));
  }
}

// "value=" belongs to triplets and quartets, "variant=" to NNI: elsewhere they are left unused
// and so refused.
TCliCommand ParseDistances(TArguments& arguments) {
  TDistancesCommand command;
  const int measure =
      KeywordPositional(arguments, "distances", {"partitions", "agreement", "nni", "triplets", "quartets"});
  if (measure >= 0) command.Options.Flags = MeasureFlags(arguments, measure, true);
  command.HistogramFile = arguments.Value("histogram").value_or("");
  return command;
}

TCliCommand ParseCompareWith(TArguments& arguments) {
  TCompareWithCommand command;
  command.Options.Document = static_cast<int>(
      arguments.CheckedNumber("document ", arguments.RequiredPositional("a document number N"), 1, 9999));
  const int measure =
      arguments.Choice("measure", {"partitions", "agreement", "nni", "triplets", "quartets"}, 0);
  command.Options.Flags = MeasureFlags(arguments, measure, false);
  command.Options.Pairs = arguments.Flag("pairs");
  if (const std::optional<std::string> histogram = arguments.Value("histogram")) {
    if (Lower(*histogram) == "no") {
      command.Options.Histogram = false;
    } else {
      command.HistogramFile = *histogram;
    }
  }
  return command;
}

// Each switch word adds its bit; none gives `fallback`.
unsigned SwitchMask(TArguments& arguments, const std::vector<std::pair<std::string_view, unsigned>>& words,
                    unsigned fallback) {
  unsigned mask = 0;
  for (const auto& [word, bit] : words) {
    if (arguments.Flag(word)) mask |= bit;
  }
  return mask == 0 ? fallback : mask;
}

TCliCommand ParseTreesComparison(const std::string& word, TArguments& arguments) {
  if (word == "compare-tree") {
    TCompareTreeOptions options;
    options.With = static_cast<int>(arguments.CheckedNumber(
        "tree ", arguments.RequiredPositional("a tree number N"), 1, std::numeric_limits<int16_t>::max()));
    options.Measures = SwitchMask(arguments,
                                  {{"partitions", ctPartitions},
                                   {"triplets", ctTriplets},
                                   {"quartets", ctQuartets},
                                   {"nni", ctNni},
                                   {"agreement", ctAgreement}},
                                  ctPartitions);
    return options;
  }
  if (word == "consensus") {
    TConsensusOptions options;
    options.Methods = SwitchMask(arguments,
                                 {{"strict", cmStrict},
                                  {"majority", cmMajorityRule},
                                  {"semistrict", cmSemiStrict},
                                  {"nelson", cmNelson},
                                  {"adams", cmAdams}},
                                 cmStrict);
    options.FileName = arguments.Value("save").value_or("");
    return options;
  }
  if (word == "distances") return ParseDistances(arguments);
  return ParseCompareWith(arguments);
}

// "blocks=all" (the dialogs' default) or "blocks=current".
bool AllBlocks(TArguments& arguments) { return arguments.Choice("blocks", {"all", "current"}, 0) == 0; }

TCliCommand ParseMapping(const std::string& word, TArguments& arguments) {
  if (word == "reconcile") return TReconcileCommand{};
  if (word == "prune-each-leaf") return TPruneEachLeafCommand{};
  if (word == "map-all") return TMapAllOptions{AllBlocks(arguments)};
  if (word == "map-options") {
    TMapOptionsChoice options;
    if (const int absence = arguments.Choice("absence", {"missing", "absent"}, -1); absence >= 0) {
      options.AbsenceIsMissing = absence == 0;
    }
    if (const int widespread = arguments.Choice("widespread", {"yes", "no"}, -1); widespread >= 0) {
      options.MapWidespread = widespread == 0;
    }
    return options;
  }
  TSearchOptions options;
  static constexpr int kSwapping[] = {1, 2, 0};
  static constexpr int kCriterion[] = {1, 2, 0};
  options.Swapping = kSwapping[arguments.Choice("swap", {"nni", "spr", "none"}, 0)];
  options.Criterion = kCriterion[arguments.Choice("criterion", {"added", "losses", "duplications"}, 0)];
  options.AllBlocks = AllBlocks(arguments);
  return options;
}

TCliCommand ParseGenerate(TArguments& arguments) {
  const std::optional<TArgument> kind = arguments.Positional();
  const std::string what = kind ? Lower(kind->Value) : "";
  if (what == "random") {
    TRandomOptions options;
    switch (arguments.Choice("model", {"equiprobable", "markovian", "unlabeled"}, 0)) {
      case 1:
        options.Model = TRandomModel::LabeledDendrogram;
        break;
      case 2:
        options.Model = TRandomModel::Unlabeled;
        break;
      default:
        options.Model = TRandomModel::Labeled;
        break;
    }
    options.Rooted = ParseRooted(arguments);
    if (options.Model == TRandomModel::LabeledDendrogram && !options.Rooted) {
      arguments.Fail("markovian trees (labeled dendrograms) are always rooted");
    }
    options.TreeTotal = static_cast<int>(arguments.Number("trees", 1, 10000).value_or(options.TreeTotal));
    options.LeafTotal = static_cast<int>(arguments.Number("leaves", 3, 100).value_or(options.LeafTotal));
    if (const auto seed = arguments.Number("seed", 1, 2147483646)) options.Seed = static_cast<int32_t>(*seed);
    return options;
  }
  if (what == "all") {
    TAllOptions options;
    options.Labeled = arguments.Choice("model", {"labeled", "unlabeled"}, 0) == 0;
    options.Rooted = ParseRooted(arguments);
    options.LeafTotal = static_cast<int>(arguments.Number("leaves", 3, 7).value_or(options.LeafTotal));
    return options;
  }
  arguments.Fail("\"generate\" needs \"random\" or \"all\"");
  return TRandomOptions{};
}

TCliCommand ParseCommand(const std::string& word, TArguments& arguments) {
  if (word == "open") {
    TOpenOptions options;
    options.FileName = arguments.RequiredPositional("a FILE");
    options.Quick = arguments.Choice("quick", {"yes", "no"}, 0) == 0;
    return options;
  }
  if (word == "import") {
    TImportOptions options;
    options.FileName = arguments.RequiredPositional("a FILE");
    static constexpr TImportFormat kFormats[] = {TImportFormat::Hennig86, TImportFormat::Phylip,
                                                 TImportFormat::Contree, TImportFormat::Nexus,
                                                 TImportFormat::OldTrevisk};
    options.Format =
        kFormats[arguments.Choice("format", {"hennig86", "phylip", "contree", "nexus", "old"}, 0)];
    return options;
  }
  if (word == "generate") return ParseGenerate(arguments);
  if (word == "save") {
    TSaveOptions options;
    if (const std::optional<TArgument> file = arguments.Positional()) options.FileName = file->Value;
    return options;
  }
  if (word == "use") {
    return TUseCommand{static_cast<int>(
        arguments.CheckedNumber("document ", arguments.RequiredPositional("a document number N"), 1,
                                std::numeric_limits<int16_t>::max()))};
  }
  if (word == "tree") {
    return TTreeCommand{static_cast<int>(arguments.CheckedNumber(
        "tree ", arguments.RequiredPositional("a tree number N"), 1, std::numeric_limits<int16_t>::max()))};
  }
  if (word == "block") {
    TBlockCommand command;
    std::optional<TArgument> first = arguments.Positional();
    if (!first) {
      arguments.Fail("\"block\" needs a number N or a NAME");
      return command;
    }
    std::string name = first->Value;
    bool single = true;
    while (const std::optional<TArgument> more = arguments.Positional()) {
      name += " " + more->Value;
      single = false;
    }
    const bool digits = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
    if (single && !first->Quoted && digits) {
      command.Number = static_cast<int>(arguments.CheckedNumber("block ", name, 1, 11));
    } else {
      command.Name = name;
    }
    return command;
  }
  if (word == "show") {
    TShowOptions options;
    if (const auto from = arguments.Number("from", 1, 9999999)) options.From = static_cast<int>(*from);
    if (const auto to = arguments.Number("to", 1, 9999999)) options.To = static_cast<int>(*to);
    options.Compress = arguments.Flag("compress");
    options.IncludeInactive = arguments.Flag("inactive");
    return options;
  }
  if (word == "export") {
    TExportOptions options;
    options.FileName = arguments.RequiredPositional("a FILE");
    static constexpr TExportFormat kFormats[] = {TExportFormat::Nexus, TExportFormat::NexusTreesBlock,
                                                 TExportFormat::Hennig86, TExportFormat::Phylip,
                                                 TExportFormat::Freqpars};
    options.Format =
        kFormats[arguments.Choice("format", {"nexus", "trees", "hennig86", "phylip", "freqpars"}, 0)];
    return options;
  }
  if (word == "compare-tree" || word == "consensus" || word == "distances" || word == "compare-with") {
    return ParseTreesComparison(word, arguments);
  }
  if (word == "reconcile" || word == "map-all" || word == "prune-each-leaf" || word == "map-options" ||
      word == "search") {
    return ParseMapping(word, arguments);
  }
  if (word == "statistics") return TStatisticsCommand{};
  if (word == "duplicates") return TDuplicatesCommand{};
  if (word == "select") {
    TSelectOptions options;
    std::vector<TArgument> items;
    while (std::optional<TArgument> item = arguments.Positional()) items.push_back(std::move(*item));
    if (items.empty()) {
      arguments.Fail("\"select\" needs \"all\" or RANGES");
    } else if (items.size() == 1 && !items.front().Quoted && Lower(items.front().Value) == "all") {
      options.All = true;
    } else {
      for (const TArgument& item : items) options.Ranges += (options.Ranges.empty() ? "" : " ") + item.Value;
    }
    return options;
  }
  if (word == "order") {
    static constexpr TOrderChoice kMethods[] = {TOrderChoice::Input, TOrderChoice::LadderizeLeft,
                                                TOrderChoice::LadderizeRight, TOrderChoice::LeftLightRooted};
    const int method = KeywordPositional(arguments, word, {"input", "left", "right", "llr"});
    return TOrderOptions{kMethods[method < 0 ? 0 : method]};
  }
  if (word == "rooting") {
    static constexpr TRootingChoice kRootings[] = {TRootingChoice::Rooted, TRootingChoice::Unrooted,
                                                   TRootingChoice::Outgroup};
    const int rooting = KeywordPositional(arguments, word, {"rooted", "unrooted", "outgroup"});
    return TRootingOptions{kRootings[rooting < 0 ? 0 : rooting]};
  }
  if (word == "outgroup") return TOutgroupOptions{AllPositionals(arguments)};
  if (word == "prune") return TPruneOptions{AllPositionals(arguments)};
  if (word == "notes") {
    TNotesOptions options;
    std::vector<std::string> words = AllPositionals(arguments);
    if (!words.empty()) {
      options.Text.emplace();
      for (const std::string& text : words) *options.Text += (options.Text->empty() ? "" : " ") + text;
    }
    return options;
  }
  if (word == "buffer") {
    const std::optional<TArgument> what = arguments.Positional();
    const std::string action = what && !what->Quoted ? Lower(what->Value) : "";
    if (action == "save") return TBufferSaveOptions{arguments.RequiredPositional("a FILE")};
    if (action == "clear") return TBufferClearCommand{};
    arguments.Fail("\"buffer\" needs \"save FILE\" or \"clear\"");
    return TBufferClearCommand{};
  }
  if (word == "echo") {
    const std::optional<TArgument> what = arguments.Positional();
    if (!what) {
      arguments.Fail("\"echo\" needs a FILE, \"on\" or \"off\"");
      return TEchoSwitchCommand{};
    }
    const std::string lower = Lower(what->Value);
    if (!what->Quoted && (lower == "on" || lower == "off")) return TEchoSwitchCommand{lower == "on"};
    TEchoFileOptions options;
    options.FileName = what->Value;
    options.Append = arguments.Flag("append");
    return options;
  }
  arguments.Fail("unknown command \"" + word + "\"");
  return TBufferClearCommand{};
}

// One command's text (comment and separators already removed); false with `error` set.
bool ParseOne(std::string_view text, int line, std::vector<TScriptCommand>& commands, std::string& error) {
  std::vector<TArgument> split;
  if (!SplitArguments(text, split, error)) return false;
  if (split.empty()) return true;
  if (!split.front().Key.empty() || split.front().Quoted) {
    error = "a command must begin with its word, not \"" + std::string(text) + "\"";
    return false;
  }
  const std::string word = Lower(split.front().Value);
  split.erase(split.begin());
  TArguments arguments(word, std::move(split));
  TCliCommand command = ParseCommand(word, arguments);
  arguments.Finish();
  if (!arguments.Error().empty()) {
    error = arguments.Error();
    return false;
  }
  size_t first = text.find_first_not_of(" \t\r");
  size_t last = text.find_last_not_of(" \t\r");
  commands.push_back({line, std::string(text.substr(first, last - first + 1)), std::move(command)});
  return true;
}

}  // namespace

TArgumentsParse ParseArguments(const std::vector<std::string>& arguments) {
  TArgumentsParse parse;
  TCliOptions& options = parse.Options;
  bool sourceGiven = false;
  auto setSource = [&](TScriptSource source, std::string script) {
    if (sourceGiven) {
      parse.Error = "give one of -e COMMANDS, SCRIPT or -";
      return;
    }
    sourceGiven = true;
    options.Source = source;
    options.Script = std::move(script);
  };
  for (size_t i = 0; i < arguments.size() && parse.Error.empty(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--ascii") {
      options.Ascii = true;
    } else if (argument == "--help" || argument == "-h") {
      options.Help = true;
    } else if (argument == "--echo" || argument == "-e") {
      if (i + 1 == arguments.size()) {
        parse.Error = argument + " needs " + (argument == "-e" ? "COMMANDS" : "a FILE");
      } else if (argument == "-e") {
        setSource(TScriptSource::Inline, arguments[++i]);
      } else {
        options.EchoFile = arguments[++i];
      }
    } else if (argument == "-") {
      setSource(TScriptSource::StandardInput, {});
    } else if (argument.size() > 1 && argument[0] == '-') {
      parse.Error = "unknown option " + argument;
    } else {
      setSource(TScriptSource::File, argument);
    }
  }
  return parse;
}

TScriptParse ParseScript(std::string_view text) {
  TScriptParse parse;
  int line = 1;
  int commandLine = 1;
  std::string current;
  char quote = 0;
  bool comment = false;
  auto flush = [&]() {
    std::string error;
    if (parse.Error.empty() && !ParseOne(current, commandLine, parse.Commands, error)) {
      parse.Error = "line " + std::to_string(commandLine) + ": " + error;
    }
    current.clear();
    commandLine = line;
  };
  for (char c : text) {
    if (c == '\n') {
      // A quote never spans lines: the command ends here and reports it unterminated.
      quote = 0;
      comment = false;
      flush();
      ++line;
      commandLine = line;
      continue;
    }
    if (comment) continue;
    if (quote != 0) {
      if (c == quote) quote = 0;
      current.push_back(c);
    } else if (c == '"' || c == '\'') {
      quote = c;
      current.push_back(c);
    } else if (c == '#') {
      comment = true;
    } else if (c == ';') {
      flush();
    } else {
      current.push_back(c);
    }
  }
  flush();
  if (!parse.Error.empty()) parse.Commands.clear();
  return parse;
}

const char* UsageText() {
  return "usage: trevisk-cli [--ascii] [--echo FILE] [-e COMMANDS | SCRIPT | -]\n"
         "commands (one a line, or separated by \";\"; \"#\" starts a comment):\n"
         "  open FILE [quick=no]\n"
         "  import FILE format=hennig86|phylip|contree|nexus|old\n"
         "  generate random model=equiprobable|markovian|unlabeled trees=N leaves=N [rooted|unrooted] "
         "[seed=N]\n"
         "  generate all model=labeled|unlabeled leaves=N [rooted|unrooted]\n"
         "  save [FILE]\n"
         "  use N | block N|NAME | tree N\n"
         "  show [from=N] [to=M] [compress] [inactive]\n"
         "  export FILE format=nexus|trees|hennig86|phylip|freqpars\n"
         "  statistics | duplicates | select all|RANGES | order input|left|right|llr\n"
         "  rooting rooted|unrooted|outgroup | outgroup [LABEL ...] | prune [LABEL ...]\n"
         "  compare-tree N [partitions] [triplets] [quartets] [nni] [agreement]\n"
         "  consensus [strict] [majority] [semistrict] [nelson] [adams] [save=FILE]\n"
         "  distances partitions|agreement|nni|triplets|quartets [variant=dra|drs|dus]\n"
         "            [value=d|s|sd|sja|all] [histogram=FILE]\n"
         "  compare-with N [measure=partitions|agreement|nni|triplets|quartets] [value=d|s|sd|sja]\n"
         "               [variant=dra|drs|dus] [pairs] [histogram=no|FILE]\n"
         "  reconcile | map-all [blocks=all|current] | prune-each-leaf\n"
         "  map-options [absence=missing|absent] [widespread=yes|no]\n"
         "  search [swap=nni|spr|none] [criterion=added|losses|duplications] [blocks=all|current]\n"
         "  notes [TEXT]\n"
         "  buffer save FILE | buffer clear\n"
         "  echo FILE [append] | echo on|off\n";
}
