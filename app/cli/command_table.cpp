/*
 * Holds the table of script commands: for each word its usage lines, a parser that turns arguments
 * into an option struct, and a runner that passes the struct to the command layer. A parser only
 * records failures in TArguments and still returns some value; the caller drops that value when an
 * error is set. Runners get the variant their own row's parser made, so the two must agree on its
 * type. Those that can draw check for a drawing library before any work, then chain the result
 * through the histogram file and picture steps, which let a failure pass.
 */
#include "app/cli/command_table.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "app/cli/arguments.h"
#include "app/cli/drawing.h"
#include "app/commands/session.h"
#include "files/tree_file.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/histogram.h"
#include "output/safe_file.h"
#include "output/text_case.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

// ---- Parsing helpers

// Rooted is on in both generation dialogs; "unrooted" turns it off.
bool ParseRooted(TArguments& arguments) {
  // Both flags are taken before they are compared, so each is marked used even when they
  // contradict each other. With neither given the result is true.
  const bool rooted = arguments.Flag("rooted");
  const bool unrooted = arguments.Flag("unrooted");
  if (rooted && unrooted) arguments.Fail("rooted and unrooted exclude each other");
  return !unrooted;
}

// One bare keyword among `choices`, required: its index, or -1 after a usage error.
int KeywordPositional(TArguments& arguments, const std::vector<std::string_view>& choices) {
  // This takes the first unused word whatever it is, so the keyword must come before other bare
  // words. A quoted word is refused even if it matches: order "left" fails, order LEFT gives index
  // 1.
  const std::optional<TArgument> given = arguments.Positional();
  if (given && !given->Quoted) {
    const std::string lower = AsciiLower(given->Value);
    for (size_t i = 0; i < choices.size(); ++i) {
      if (lower == choices[i]) return static_cast<int>(i);
    }
  }
  const std::string& word = arguments.Command();
  // Two messages: one quotes the word that did not fit, the other says that nothing was given.
  arguments.Fail(given ? "\"" + word + " " + given->Value + "\": not one of " + ChoiceList(choices)
                       : "\"" + word + "\" needs one of " + ChoiceList(choices));
  return -1;
}

// Every bare word and quoted string left, in order (labels; a quoted one may hold blanks).
std::vector<std::string> AllPositionals(TArguments& arguments) {
  // Nothing without a key is left after this loop, so a parser that also has flags must ask for
  // them first.
  std::vector<std::string> values;
  while (std::optional<TArgument> argument = arguments.Positional())
    values.push_back(std::move(argument->Value));
  return values;
}

// A missing number fails in RequiredPositional, whose empty result then fails again in
// CheckedNumber; the first message is the one kept. The result is then 1, the lower bound. The
// upper bound of 32767 is the largest int16_t.
int TreeNumber(TArguments& arguments) {
  return static_cast<int>(arguments.CheckedNumber("tree ", arguments.RequiredPositional("a tree number N"), 1,
                                                  std::numeric_limits<int16_t>::max()));
}

// The measure of the submenu's items (0 partitions ... 4 quartets) with its value and variant:
// "value=" belongs to triplets and quartets, "variant=" to NNI; elsewhere they are left unused
// and so refused.
TMeasureChoice ParseMeasure(TArguments& arguments, int measure, bool allowAll) {
  // `measure` indexes this array unchecked, so it must be 0 to 4. The keyword lists in
  // ParseDistances and ParseCompareWith have to keep the same order.
  static constexpr TDistanceMeasure kMeasures[] = {TDistanceMeasure::Partition, TDistanceMeasure::Agreement,
                                                   TDistanceMeasure::Nni, TDistanceMeasure::Triplets,
                                                   TDistanceMeasure::Quartets};
  // All stands last, so the shorter list without "all" still gives the right indexes: sja is 3 in
  // both.
  static constexpr TSubsetValue kValues[] = {TSubsetValue::ResolvedDifferent, TSubsetValue::ResolvedSame,
                                             TSubsetValue::SymmetricDifference,
                                             TSubsetValue::StrictJointAssertions, TSubsetValue::All};
  static constexpr TNniVariant kVariants[] = {TNniVariant::Dra, TNniVariant::Drs, TNniVariant::Dus};
  TMeasureChoice choice;
  choice.Measure = kMeasures[measure];
  if (choice.Measure == TDistanceMeasure::Nni) {
    // The array order follows the keyword list here too: variant=dus gives index 2 and so Dus. An
    // absent key gives index 0, Dra.
    choice.Variant = kVariants[arguments.Choice("variant", {"dra", "drs", "dus"}, 0)];
  } else if (choice.Measure == TDistanceMeasure::Triplets || choice.Measure == TDistanceMeasure::Quartets) {
    // With `allowAll` false, value=all is not in the list and becomes a usage error that names the
    // four remaining choices.
    choice.Value = kValues[allowAll ? arguments.Choice("value", {"d", "s", "sd", "sja", "all"}, 0)
                                    : arguments.Choice("value", {"d", "s", "sd", "sja"}, 0)];
  }
  return choice;
}

// "blocks=all" (the dialogs' default) or "blocks=current".
bool AllBlocks(TArguments& arguments) { return arguments.Choice("blocks", {"all", "current"}, 0) == 0; }

// A picture's file name: its extension chooses the format (the drawing library writes these).
std::string PictureFileName(TArguments& arguments, std::string name) {
  // A dot before the last slash belongs to a directory: out.d/tree has no extension and is
  // refused, while out.d/tree.SVG gives svg and passes.
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of('/');
  const std::string extension = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                                    ? ""
                                    : AsciiLower(name.substr(dot + 1));
  if (extension != "wmf" && extension != "svg" && extension != "pdf" && extension != "png") {
    // The name is returned even after the failure, since the recorded error is enough to stop the
    // command.
    arguments.Fail(name + ": a picture is a .wmf, .svg, .pdf or .png file");
  }
  return name;
}

// picture=FILE of the commands whose histograms or reconciled tree the program can print.
std::string PictureValue(TArguments& arguments) {
  // An empty result means no picture was asked for. picture= with nothing after it is not the same
  // as an absent key: it goes through the extension check and fails there.
  const std::optional<std::string> file = arguments.Value("picture");
  return file ? PictureFileName(arguments, *file) : std::string();
}

// The print preview's font and style, at its initial values.
TPictureStyle ParsePictureStyle(TArguments& arguments) {
  // Each value_or falls back to what the new struct already holds, so the initial size and line
  // width are set in one place, the struct itself.
  TPictureStyle style;
  // Index 0 is rectangle, which is also the fallback, so only style=slant sets the member.
  style.Slanted = arguments.Choice("style", {"rectangle", "slant"}, 0) == 1;
  style.Face = arguments.Value("font").value_or("");
  style.Size = static_cast<int>(arguments.Number("size", 1, 72).value_or(style.Size));
  style.Bold = arguments.Flag("bold");
  style.Italic = arguments.Flag("italic");
  style.LineWidth = static_cast<int>(arguments.Number("width", 1, 3).value_or(style.LineWidth));
  return style;
}

// ---- Parsers, one per row

TCliCommand ParseOpen(TArguments& arguments) {
  TOpenOptions options;
  options.FileName = arguments.RequiredPositional("a FILE");
  // The fallback index 0 stands for yes, so quick reading is on unless quick=no is given.
  options.Quick = arguments.Choice("quick", {"yes", "no"}, 0) == 0;
  return options;
}

TCliCommand ParseImport(TArguments& arguments) {
  // Same order as the keywords below: format=nexus is index 3 and picks Nexus, and an absent key
  // picks Hennig86.
  static constexpr TImportFormat kFormats[] = {TImportFormat::Hennig86, TImportFormat::Phylip,
                                               TImportFormat::Contree, TImportFormat::Nexus,
                                               TImportFormat::OldTrevisk};
  TImportOptions options;
  options.FileName = arguments.RequiredPositional("a FILE");
  options.Format = kFormats[arguments.Choice("format", {"hennig86", "phylip", "contree", "nexus", "old"}, 0)];
  return options;
}

// The first bare word when it is one of `choices` (its index), else -1 with `error` as the failure.
int SubcommandPositional(TArguments& arguments, const std::vector<std::string_view>& choices,
                         std::string error) {
  // Works as KeywordPositional does, but the caller gives the whole message, because here the
  // choices lead to different argument lists and a plain list of words would not say what follows
  // them.
  const std::optional<TArgument> given = arguments.Positional();
  if (given && !given->Quoted) {
    const std::string lower = AsciiLower(given->Value);
    for (size_t i = 0; i < choices.size(); ++i) {
      if (lower == choices[i]) return static_cast<int>(i);
    }
  }
  arguments.Fail(std::move(error));
  return -1;
}

TCliCommand ParseGenerate(TArguments& arguments) {
  // Index 0 is random and 1 is all. After a failure the -1 goes on into the random branch, which
  // only builds a value that is then dropped.
  const int kind =
      SubcommandPositional(arguments, {"random", "all"}, "\"generate\" needs \"random\" or \"all\"");
  if (kind == 1) {
    TAllOptions options;
    // The model and the rooting are read before the leaves, because the allowed range depends on
    // both.
    options.Model = arguments.Choice("model", {"labeled", "unlabeled"}, 0) == 0 ? TAllModel::Labeled
                                                                                : TAllModel::Unlabeled;
    options.Rooted = ParseRooted(arguments);
    // The dialog's range for the two boxes: every labelled tree or every shape, rooted or not.
    const bool labeled = options.Model == TAllModel::Labeled;
    const int fewest = options.Rooted ? 3 : 4;
    // Rooted trees take 3 to 7 leaves when labelled and 3 to 15 as shapes; unrooted ones 4 to 8
    // and 4 to 19. So "generate all leaves=8" is out of range, but "generate all leaves=8
    // unrooted" is accepted.
    const int most = labeled ? (options.Rooted ? 7 : 8) : (options.Rooted ? 15 : 19);
    options.LeafTotal =
        static_cast<int>(arguments.Number("leaves", fewest, most).value_or(options.LeafTotal));
    return options;
  }
  static constexpr TRandomModel kModels[] = {TRandomModel::Labeled, TRandomModel::LabeledDendrogram,
                                             TRandomModel::Unlabeled};
  TRandomOptions options;
  options.Model = kModels[arguments.Choice("model", {"equiprobable", "markovian", "unlabeled"}, 0)];
  options.Rooted = ParseRooted(arguments);
  // Rooted is true when neither word is given, so this fails only when "unrooted" was written with
  // the markovian model.
  if (options.Model == TRandomModel::LabeledDendrogram && !options.Rooted) {
    arguments.Fail("markovian trees (labeled dendrograms) are always rooted");
  }
  options.TreeTotal = static_cast<int>(arguments.Number("trees", 1, 10000).value_or(options.TreeTotal));
  options.LeafTotal = static_cast<int>(arguments.Number("leaves", 3, 100).value_or(options.LeafTotal));
  // The upper bound fits in int32_t, so the cast loses nothing. Without seed= the member keeps its
  // initial value.
  if (const auto seed = arguments.Number("seed", 1, 2147483646)) options.Seed = static_cast<int32_t>(*seed);
  return options;
}

TCliCommand ParseSave(TArguments& arguments) {
  TSaveOptions options;
  // The file is optional here, so Positional is used instead of RequiredPositional; without one
  // FileName keeps its initial value.
  if (const std::optional<TArgument> file = arguments.Positional()) options.FileName = file->Value;
  return options;
}

TCliCommand ParseUse(TArguments& arguments) {
  // The same range as for a tree number, 1 to 32767. Whether such a document is open can only be
  // known when the command runs.
  return TUseCommand{static_cast<int>(
      arguments.CheckedNumber("document ", arguments.RequiredPositional("a document number N"), 1,
                              std::numeric_limits<int16_t>::max()))};
}

TCliCommand ParseBlock(TArguments& arguments) {
  TBlockCommand command;
  // Several words are joined with one blank, so a name with blanks needs no quotes: block my trees
  // looks for "my trees". Runs of blanks inside a name survive only in quotes.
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
  // Only a single unquoted word of digits is a number: block 3 sets Number to 3, while block "3"
  // and block 3 4 set Name. A word such as -3 has another character and is a name too.
  const bool digits = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
  if (single && !first->Quoted && digits) {
    // A word of digits is never retried as a name: block 12 fails as out of range.
    command.Number = static_cast<int>(arguments.CheckedNumber("block ", name, 1, 11));
  } else {
    command.Name = name;
  }
  return command;
}

TCliCommand ParseTree(TArguments& arguments) { return TTreeCommand{TreeNumber(arguments)}; }

TCliCommand ParseShow(TArguments& arguments) {
  TShowOptions options;
  // Each bound is set only when its key is given, so the command can tell "no limit written" from
  // a number.
  if (const auto from = arguments.Number("from", 1, 9999999)) options.From = static_cast<int>(*from);
  if (const auto to = arguments.Number("to", 1, 9999999)) options.To = static_cast<int>(*to);
  options.Compress = arguments.Flag("compress");
  options.IncludeInactive = arguments.Flag("inactive");
  return options;
}

TCliCommand ParseExport(TArguments& arguments) {
  // Index order again follows the keywords: format=trees is 1 and gives NexusTreesBlock. Without
  // the key the format is Nexus.
  static constexpr TExportFormat kFormats[] = {TExportFormat::Nexus, TExportFormat::NexusTreesBlock,
                                               TExportFormat::Hennig86, TExportFormat::Phylip,
                                               TExportFormat::Freqpars};
  TExportOptions options;
  options.FileName = arguments.RequiredPositional("a FILE");
  options.Format =
      kFormats[arguments.Choice("format", {"nexus", "trees", "hennig86", "phylip", "freqpars"}, 0)];
  return options;
}

TCliCommand ParseStatistics(TArguments& arguments) { return TStatisticsCommand{PictureValue(arguments)}; }
// Takes nothing from the arguments, so whatever follows the word is left unused and refused by
// Finish.
TCliCommand ParseDuplicates(TArguments&) { return TDuplicatesCommand{}; }

TCliCommand ParseSelect(TArguments& arguments) {
  // "all" counts only when it stands alone and unquoted. Otherwise the words are joined with
  // blanks and not checked here: select 1-5 8 gives Ranges "1-5 8", and select all 3 gives "all
  // 3".
  TSelectOptions options;
  std::vector<TArgument> items;
  while (std::optional<TArgument> item = arguments.Positional()) items.push_back(std::move(*item));
  if (items.empty()) {
    arguments.Fail("\"select\" needs \"all\" or RANGES");
  } else if (items.size() == 1 && !items.front().Quoted && AsciiLower(items.front().Value) == "all") {
    options.All = true;
  } else {
    for (const TArgument& item : items) options.Ranges += (options.Ranges.empty() ? "" : " ") + item.Value;
  }
  return options;
}

TCliCommand ParseOrder(TArguments& arguments) {
  static constexpr TOrderChoice kMethods[] = {TOrderChoice::Input, TOrderChoice::LadderizeLeft,
                                              TOrderChoice::LadderizeRight, TOrderChoice::LeftLightRooted};
  const int method = KeywordPositional(arguments, {"input", "left", "right", "llr"});
  // After a failure the index is -1, which must not reach the array. Index 0 then only completes
  // the return value; the recorded error keeps it from being run.
  return TOrderOptions{kMethods[method < 0 ? 0 : method]};
}

TCliCommand ParseRooting(TArguments& arguments) {
  // Rooted, unrooted and outgroup in the keywords' order; the guard below is the same as in
  // ParseOrder.
  static constexpr TRootingChoice kRootings[] = {TRootingChoice::Rooted, TRootingChoice::Unrooted,
                                                 TRootingChoice::Outgroup};
  const int rooting = KeywordPositional(arguments, {"rooted", "unrooted", "outgroup"});
  return TRootingOptions{kRootings[rooting < 0 ? 0 : rooting]};
}

// An empty list is accepted: no label is required, and what it means is left to the command.
TCliCommand ParseOutgroup(TArguments& arguments) { return TOutgroupOptions{AllPositionals(arguments)}; }
TCliCommand ParsePrune(TArguments& arguments) { return TPruneOptions{AllPositionals(arguments)}; }

TCliCommand ParseCompareTree(TArguments& arguments) {
  // The tree number is taken before the flags, so it must come first among the bare words:
  // compare-tree nni 3 fails because "nni" is not a number. Flag("partitions") has to be the left
  // side of its ||. On the right it would be skipped when no other flag is set, and the word would
  // be left over and refused.
  TCompareTreeOptions options;
  options.With = TreeNumber(arguments);
  options.Triplets = arguments.Flag("triplets");
  options.Quartets = arguments.Flag("quartets");
  options.Nni = arguments.Flag("nni");
  options.Agreement = arguments.Flag("agreement");
  // Partitions, the dialog's default, is chosen when it is named or nothing else is.
  options.Partitions = arguments.Flag("partitions") ||
                       !(options.Triplets || options.Quartets || options.Nni || options.Agreement);
  return options;
}

TCliCommand ParseConsensus(TArguments& arguments) {
  // Several methods may be chosen at once: consensus majority adams sets two and leaves Strict
  // off, while consensus alone sets only Strict. As in ParseCompareTree, the default's own flag is
  // read first so that its word is always used.
  TConsensusOptions options;
  options.MajorityRule = arguments.Flag("majority");
  options.SemiStrict = arguments.Flag("semistrict");
  options.Nelson = arguments.Flag("nelson");
  options.Adams = arguments.Flag("adams");
  // Strict, the dialog's default, is chosen when it is named or nothing else is.
  options.Strict = arguments.Flag("strict") ||
                   !(options.MajorityRule || options.SemiStrict || options.Nelson || options.Adams);
  options.FileName = arguments.Value("save").value_or("");
  return options;
}

TCliCommand ParseDistances(TArguments& arguments) {
  TDistancesCommand command;
  const int measure =
      KeywordPositional(arguments, {"partitions", "agreement", "nni", "triplets", "quartets"});
  // The index may be -1 after a wrong or missing keyword, and ParseMeasure would use it to index
  // an array. Here "all" is allowed as a value.
  if (measure >= 0) command.Options.Choice = ParseMeasure(arguments, measure, true);
  // An empty name means that no class text is to be written.
  command.HistogramFile = arguments.Value("histogram").value_or("");
  command.PictureFile = PictureValue(arguments);
  return command;
}

TCliCommand ParseCompareWith(TArguments& arguments) {
  TCompareWithCommand command;
  command.Options.Document = static_cast<int>(
      arguments.CheckedNumber("document ", arguments.RequiredPositional("a document number N"), 1, 9999));
  // The measure is a key here, not a bare word, because the first bare word is the document
  // number. Choice returns 0 when it is absent or wrong, so the index needs no guard.
  const int measure =
      arguments.Choice("measure", {"partitions", "agreement", "nni", "triplets", "quartets"}, 0);
  command.Options.Choice = ParseMeasure(arguments, measure, false);
  command.Options.Pairs = arguments.Flag("pairs");
  if (const std::optional<std::string> histogram = arguments.Value("histogram")) {
    // "no" in any case turns the histogram off instead of naming a file. Value does not pass on
    // the quotes, so histogram="no" means the same.
    if (AsciiLower(*histogram) == "no") {
      command.Options.Histogram = false;
    } else {
      command.HistogramFile = *histogram;
    }
  }
  command.PictureFile = PictureValue(arguments);
  return command;
}

TCliCommand ParseReconcile(TArguments& arguments) {
  TReconcileCommand command;
  command.Picture.FileName = PictureValue(arguments);
  // The edge thickness goes with the picture; without one it is left unused, and so refused.
  if (!command.Picture.FileName.empty()) {
    static constexpr int kThickness[] = {1, 2, 5};
    // The fallback is index 1, thus a thickness of 2. The choice is an index and not the thickness
    // itself: thickness=5 gives index 2, and the array turns that into 5.
    command.Picture.Thickness = kThickness[arguments.Choice("thickness", {"1", "2", "5"}, 1)];
  }
  return command;
}

TCliCommand ParseMapAll(TArguments& arguments) {
  TMapAllCommand command;
  // blocks= without a value in the script means all blocks, by the fallback in AllBlocks.
  command.Options.AllBlocks = AllBlocks(arguments);
  command.PictureFile = PictureValue(arguments);
  return command;
}
TCliCommand ParsePruneEachLeaf(TArguments&) { return TPruneEachLeafCommand{}; }

TCliCommand ParseMapOptions(TArguments& arguments) {
  TMapOptionsChoice options;
  // The fallback -1 is not a valid index, so it marks an absent key. The option is then left as it
  // was made, and the command can tell "not mentioned" from either answer.
  if (const int absence = arguments.Choice("absence", {"missing", "absent"}, -1); absence >= 0) {
    options.AbsenceIsMissing = absence == 0;
  }
  // Works like absence=, with index 0 for yes.
  if (const int widespread = arguments.Choice("widespread", {"yes", "no"}, -1); widespread >= 0) {
    options.MapWidespread = widespread == 0;
  }
  return options;
}

TCliCommand ParseSearch(TArguments& arguments) {
  // Both arrays follow their keyword lists below. swap=spr is index 1 and gives Spr,
  // criterion=losses is index 1 and gives Losses; without keys the search uses Nni and
  // LeavesAdded.
  static constexpr TSwapping kSwapping[] = {TSwapping::Nni, TSwapping::Spr, TSwapping::None};
  static constexpr TSearchCriterion kCriteria[] = {TSearchCriterion::LeavesAdded, TSearchCriterion::Losses,
                                                   TSearchCriterion::Duplications};
  TSearchOptions options;
  options.Swapping = kSwapping[arguments.Choice("swap", {"nni", "spr", "none"}, 0)];
  options.Criterion = kCriteria[arguments.Choice("criterion", {"added", "losses", "duplications"}, 0)];
  options.AllBlocks = AllBlocks(arguments);
  return options;
}

TCliCommand ParsePicture(TArguments& arguments) {
  TPictureOptions options;
  // The file is required here, unlike picture= of other commands. If it is missing, the empty name
  // fails the extension check as well, but the first message is kept.
  options.FileName = PictureFileName(arguments, arguments.RequiredPositional("a FILE"));
  // Without tree= the member keeps its initial value, and the choice of a tree is left to the
  // command.
  if (const auto tree = arguments.Number("tree", 1, std::numeric_limits<int16_t>::max())) {
    options.Tree = static_cast<int>(*tree);
  }
  options.Style = ParsePictureStyle(arguments);
  return options;
}

TCliCommand ParsePrint(TArguments& arguments) {
  TPrintOptions options;
  options.FileName = arguments.RequiredPositional("a FILE.pdf");
  // Only the lowered copy is compared, so OUT.PDF passes and keeps its spelling as the file name.
  if (!AsciiLower(options.FileName).ends_with(".pdf")) {
    arguments.Fail(options.FileName + ": print writes a .pdf file");
  }
  options.Columns = static_cast<int>(arguments.Number("columns", 1, kMaxGrid).value_or(options.Columns));
  options.Rows = static_cast<int>(arguments.Number("rows", 1, kMaxGrid).value_or(options.Rows));
  // Numbers are shown unless numbers=no is given, since the fallback is index 0.
  options.ShowNumbers = arguments.Choice("numbers", {"yes", "no"}, 0) == 0;
  options.Style = ParsePictureStyle(arguments);
  return options;
}

TCliCommand ParseNotes(TArguments& arguments) {
  TNotesOptions options;
  const std::vector<std::string> words = AllPositionals(arguments);
  // Text is set only when something was written, so notes alone differs from notes "", which sets
  // an empty text. Several words are joined with one blank: notes two words gives "two words".
  if (!words.empty()) {
    options.Text.emplace();
    for (const std::string& text : words) *options.Text += (options.Text->empty() ? "" : " ") + text;
  }
  return options;
}

TCliCommand ParseBuffer(TArguments& arguments) {
  // Index 1 and the -1 of a failure both end in the clear command below. After a failure that
  // value is dropped with the parse, so a misspelt word does not clear anything.
  if (SubcommandPositional(arguments, {"save", "clear"}, "\"buffer\" needs \"save FILE\" or \"clear\"") ==
      0) {
    return TBufferSaveOptions{arguments.RequiredPositional("a FILE")};
  }
  return TBufferClearCommand{};
}

TCliCommand ParseEcho(TArguments& arguments) {
  const std::optional<TArgument> what = arguments.Positional();
  if (!what) {
    arguments.Fail("\"echo\" needs a FILE, \"on\" or \"off\"");
    return TEchoSwitchCommand{};
  }
  const std::string lower = AsciiLower(what->Value);
  // Quotes are the way to name a file after a keyword: echo on switches the output, echo "on"
  // chooses a file called on.
  if (!what->Quoted && (lower == "on" || lower == "off")) return TEchoSwitchCommand{lower == "on"};
  TEchoFileOptions options;
  options.FileName = what->Value;
  // The file name has been taken already, so echo append means a file called append, and only a
  // further word append sets the flag.
  options.Append = arguments.Flag("append");
  return options;
}

// ---- Runners: the command layer's function, and what the batch front end does with its result

// The histogram window's data, the class text, written where the command line asked for it. A
// command that made no histogram (too few trees) writes no file: that is said as a message of the
// command.
TCommandResult WithHistogramFile(TSession& session, TCommandResult result, const std::string& fileName) {
  // A failed command and one without a file name pass through unchanged, so callers can wrap their
  // result without checking it.
  if (!result.Ok() || fileName.empty()) return result;
  if (result.Histograms.empty()) {
    session.ShowMessage("No histogram was made, so " + fileName + " was not written.");
    return result;
  }
  // Only the first histogram's classes are written, even when the result holds several;
  // WithHistogramPictures, in contrast, draws them all.
  THistogram& histogram = *result.Histograms.front();
  TSafeFile file(fileName);
  int code = file.Open();
  if (code == kErrNone) {
    histogram.MakeClasses();
    Write(file.Sink(), histogram.ClassText());
    // Commit's code replaces the one from Open, so a failure to open and a failure to finish the
    // file share the error path below.
    code = file.Commit();
  }
  if (code == kErrNone) return result;
  // ErrorMessage and ErrorInfo take no arguments and work from shared error state. So the code is
  // set first, both parts are copied out, and the state is reset last, or it would remain for a
  // later command.
  SetErrorCode(static_cast<int16_t>(code));
  // A new result replaces the command's own, so its histograms are not handed on and a picture
  // step after this one returns at once.
  TCommandResult failed;
  failed.Outcome = TOutcome::Failed;
  failed.Code = static_cast<int16_t>(code);
  failed.Message = ErrorMessage() + " (" + fileName + ")";
  failed.SystemError = ErrorInfo().SystemError;
  ResetErrorInfo();
  WriteLn(Output(), failed.Message);
  return failed;
}

constexpr const char* kNoDrawing = "this program does not draw (trevisk-cli-pictures does)";

// Whether a command that draws into `fileName` can run here (nothing to draw: yes).
bool CanDraw(const std::string& fileName) { return fileName.empty() || LinkedDrawing() != nullptr; }

// FILE for the first of a command's pictures, FILE-2, FILE-3, ... (before the extension) for the
// later ones.
std::string NumberedFile(const std::string& fileName, size_t k) {
  // `k` counts from 0 but the names count from 1: for plot.svg, k = 0 gives plot.svg and k = 1
  // gives plot-2.svg.
  if (k == 0) return fileName;
  const std::string suffix = JoinText("-", IntText(static_cast<long long>(k) + 1));
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of('/');
  // A dot in a directory name does not count, so the number goes to the end: out.d/plot becomes
  // out.d/plot-2.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return JoinText(fileName, suffix);
  return JoinText(fileName.substr(0, dot), suffix, fileName.substr(dot));
}

// The histograms a command made, drawn as the program prints them from its histogram window:
// into FILE, several into FILE, FILE-2, ... A command that made none says so as its message.
TCommandResult WithHistogramPictures(TSession& session, TCommandResult result, const std::string& fileName) {
  // Callers have checked CanDraw with the same name, so past this line LinkedDrawing() is not
  // null.
  if (!result.Ok() || fileName.empty()) return result;
  if (result.Histograms.empty()) {
    session.ShowMessage("No histogram was made, so " + fileName + " was not written.");
    return result;
  }
  for (size_t k = 0; k < result.Histograms.size(); ++k) {
    TCommandResult drawn = LinkedDrawing()->HistogramPicture(
        session, *result.Histograms[k], THistogramPictureOptions{NumberedFile(fileName, k)});
    // The first failure ends the loop and becomes the command's result; pictures for earlier
    // histograms have been drawn by then.
    if (!drawn.Ok()) return drawn;
  }
  return result;
}

// The option struct of `command`, for a row whose parser makes only that one.
template <typename Options, TCommandResult (*Command)(TSession&, const Options&)>
TCommandResult RunAs(TSession& session, const TCliCommand& command) {
  // std::get throws when the variant holds another type, so Options must be the type this row's
  // parser returns.
  return Command(session, std::get<Options>(command));
}

// A command without options.
template <TCommandResult (*Command)(TSession&)>
TCommandResult RunPlain(TSession& session, const TCliCommand&) {
  return Command(session);
}

TCommandResult RunGenerate(TSession& session, const TCliCommand& command) {
  // One word makes two kinds of command, so the type held by the variant tells which was parsed.
  // std::get can then rely on the other one.
  if (const auto* all = std::get_if<TAllOptions>(&command)) return GenerateAll(session, *all);
  return GenerateRandom(session, std::get<TRandomOptions>(command));
}

TCommandResult RunUse(TSession& session, const TCliCommand& command) {
  return session.Use(std::get<TUseCommand>(command).Number);
}

TCommandResult RunBlock(TSession& session, const TCliCommand& command) {
  const TBlockCommand& block = std::get<TBlockCommand>(command);
  // A number wins when there is one, and otherwise the name is used; the argument's type picks the
  // SelectBlock overload.
  return block.Number ? session.SelectBlock(*block.Number) : session.SelectBlock(block.Name);
}

TCommandResult RunTree(TSession& session, const TCliCommand& command) {
  return session.SelectTree(std::get<TTreeCommand>(command).Number);
}

TCommandResult RunStatistics(TSession& session, const TCliCommand& command) {
  const TStatisticsCommand& statistics = std::get<TStatisticsCommand>(command);
  // Checked before the statistics are made, so a picture that cannot be drawn stops the command
  // before it does anything.
  if (!CanDraw(statistics.PictureFile)) return Refusal(kNoDrawing);
  return WithHistogramPictures(session, ShowStatistics(session), statistics.PictureFile);
}

TCommandResult RunDistances(TSession& session, const TCliCommand& command) {
  const TDistancesCommand& distances = std::get<TDistancesCommand>(command);
  if (!CanDraw(distances.PictureFile)) return Refusal(kNoDrawing);
  // The calls run from the inside out: distances first, then the class text, then the pictures.
  // When the text cannot be written, the failed result makes the picture step return without
  // drawing.
  return WithHistogramPictures(
      session,
      WithHistogramFile(session, TreeToTreeDistances(session, distances.Options), distances.HistogramFile),
      distances.PictureFile);
}

TCommandResult RunCompareWith(TSession& session, const TCliCommand& command) {
  const TCompareWithCommand& compare = std::get<TCompareWithCommand>(command);
  if (!CanDraw(compare.PictureFile)) return Refusal(kNoDrawing);
  // The same chain as in RunDistances. With histogram=no the file name is empty, so the text step
  // is skipped, but picture= is still handled: if the result holds no histogram, the user gets a
  // message instead of a file.
  return WithHistogramPictures(
      session,
      WithHistogramFile(session, CompareWithDocument(session, compare.Options), compare.HistogramFile),
      compare.PictureFile);
}

TCommandResult RunMapAll(TSession& session, const TCliCommand& command) {
  const TMapAllCommand& mapAll = std::get<TMapAllCommand>(command);
  if (!CanDraw(mapAll.PictureFile)) return Refusal(kNoDrawing);
  // There is no histogram= for this command, so only the picture step is applied to its result.
  return WithHistogramPictures(session, MapOntoAll(session, mapAll.Options), mapAll.PictureFile);
}

// The reconciled tree drawn as the program prints it from its window, with the host labels.
TCommandResult RunReconcile(TSession& session, const TCliCommand& command) {
  const TReconciledPictureOptions& picture = std::get<TReconcileCommand>(command).Picture;
  if (!CanDraw(picture.FileName)) return Refusal(kNoDrawing);
  // The trees are reconciled with or without a picture; the file name matters only afterwards.
  TCommandResult result = ReconcileWithTree(session);
  if (!result.Ok() || picture.FileName.empty()) return result;
  // Must come before the drawing call, which dereferences the tree. The command still counts as
  // done, and only the message says that there is no file.
  if (!result.Reconciled) {
    session.ShowMessage("No reconciled tree was made, so " + picture.FileName + " was not written.");
    return result;
  }
  TCommandResult drawn = LinkedDrawing()->ReconciledPicture(
      session, *result.Reconciled, session.ActiveDocument()->Main()->Labels, picture);
  // A good drawing returns the reconciliation's own result, so its tree is kept; a failed one
  // returns the drawing's error instead. The moves avoid copying either, as neither local is used
  // again.
  return drawn.Ok() ? std::move(result) : std::move(drawn);
}

TCommandResult RunPicture(TSession& session, const TCliCommand& command) {
  // Unlike the commands with an optional picture, this one has nothing to do without a drawing
  // library, so it tests for the library directly and not through CanDraw.
  if (LinkedDrawing() == nullptr) return Refusal(kNoDrawing);
  return LinkedDrawing()->TreePicture(session, std::get<TPictureOptions>(command));
}

TCommandResult RunPrint(TSession& session, const TCliCommand& command) {
  if (LinkedDrawing() == nullptr) return Refusal(kNoDrawing);
  // PrintAll gets the options as parsed, with the .pdf ending already checked by ParsePrint.
  return LinkedDrawing()->PrintAll(session, std::get<TPrintOptions>(command));
}

TCommandResult RunBuffer(TSession& session, const TCliCommand& command) {
  // The parser makes only these two types, so anything that is not a save is a clear.
  if (const auto* save = std::get_if<TBufferSaveOptions>(&command)) return SaveDisplayBuffer(session, *save);
  return ClearDisplayBuffer(session);
}

TCommandResult RunEcho(TSession& session, const TCliCommand& command) {
  if (const auto* file = std::get_if<TEchoFileOptions>(&command)) return ChooseEchoFile(session, *file);
  // The get relies on ParseEcho returning either a file choice or a switch; a third type would
  // throw here.
  return SetEchoOutput(session, std::get<TEchoSwitchCommand>(command).On);
}

// ---- The table

template <std::size_t N>
using TUsage = std::array<std::string_view, N>;

// UsageText prints each string of these arrays as one line. The size must equal the number of
// strings: a larger one would leave empty views at the end, printed as blank lines. When a
// parser's keys or keywords change, the text here has to be changed by hand.
constexpr TUsage<1> kOpen{"open FILE [quick=no]"};
constexpr TUsage<1> kImport{"import FILE format=hennig86|phylip|contree|nexus|old"};
// Two strings, one for each form of the command. Adjacent literals without a comma between them
// join into one line.
constexpr TUsage<2> kGenerate{
    "generate random [model=equiprobable|markovian|unlabeled] [trees=N] [leaves=N] [rooted|unrooted] "
    "[seed=N]",
    "generate all [model=labeled|unlabeled] [leaves=N] [rooted|unrooted]"};
constexpr TUsage<1> kSave{"save [FILE]"};
constexpr TUsage<1> kUse{"use N"};
constexpr TUsage<1> kBlock{"block N|NAME"};
constexpr TUsage<1> kTree{"tree N"};
constexpr TUsage<1> kShow{"show [from=N] [to=M] [compress] [inactive]"};
constexpr TUsage<1> kExport{"export FILE [format=nexus|trees|hennig86|phylip|freqpars]"};
constexpr TUsage<1> kPicture{
    "picture FILE [tree=N] [style=rectangle|slant] [font=FACE] [size=PT] [bold] [italic] [width=1|2|3]"};
// These are four literals but a single string, hence the size 1.
constexpr TUsage<1> kPrint{
    "print FILE.pdf [columns=C] [rows=R] [numbers=yes|no] [style=rectangle|slant] [font=FACE] [size=PT] "
    "[bold] "
    "[italic] [width=1|2|3]"};
constexpr TUsage<1> kStatistics{"statistics [picture=FILE]"};
constexpr TUsage<1> kDuplicates{"duplicates"};
constexpr TUsage<1> kSelect{"select all|RANGES"};
constexpr TUsage<1> kOrder{"order input|left|right|llr"};
constexpr TUsage<1> kRooting{"rooting rooted|unrooted|outgroup"};
constexpr TUsage<1> kOutgroup{"outgroup [LABEL ...]"};
constexpr TUsage<1> kPrune{"prune [LABEL ...]"};
constexpr TUsage<1> kCompareTree{"compare-tree N [partitions] [triplets] [quartets] [nni] [agreement]"};
constexpr TUsage<1> kConsensus{"consensus [strict] [majority] [semistrict] [nelson] [adams] [save=FILE]"};
constexpr TUsage<1> kDistances{
    "distances partitions|agreement|nni|triplets|quartets [variant=dra|drs|dus] [value=d|s|sd|sja|all] "
    "[histogram=FILE] [picture=FILE]"};
constexpr TUsage<1> kCompareWith{
    "compare-with N [measure=partitions|agreement|nni|triplets|quartets] [value=d|s|sd|sja] "
    "[variant=dra|drs|dus] "
    "[pairs] [histogram=no|FILE] [picture=FILE]"};
constexpr TUsage<1> kReconcile{"reconcile [picture=FILE] [thickness=1|2|5]"};
constexpr TUsage<1> kMapAll{"map-all [blocks=all|current] [picture=FILE]"};
constexpr TUsage<1> kPruneEachLeaf{"prune-each-leaf"};
constexpr TUsage<1> kMapOptions{"map-options [absence=missing|absent] [widespread=yes|no]"};
constexpr TUsage<1> kSearch{
    "search [swap=nni|spr|none] [criterion=added|losses|duplications] [blocks=all|current]"};
constexpr TUsage<1> kNotes{"notes [TEXT]"};
constexpr TUsage<2> kBuffer{"buffer save FILE", "buffer clear"};
constexpr TUsage<2> kEcho{"echo FILE [append]", "echo on|off"};

// Words must be lower case, since the lookup compares them exactly with a lowered word. The order
// of the rows is the order of the usage text. In each row the parser and the runner must agree on
// the type in the variant; a mismatch compiles and shows only when the command runs.
const TCliCommandEntry kCommands[] = {
    {"open", kOpen, ParseOpen, RunAs<TOpenOptions, OpenFile>},
    {"import", kImport, ParseImport, RunAs<TImportOptions, ImportTrees>},
    {"generate", kGenerate, ParseGenerate, RunGenerate},
    {"save", kSave, ParseSave, RunAs<TSaveOptions, SaveDocument>},
    {"use", kUse, ParseUse, RunUse},
    {"block", kBlock, ParseBlock, RunBlock},
    {"tree", kTree, ParseTree, RunTree},
    {"show", kShow, ParseShow, RunAs<TShowOptions, ShowTrees>},
    {"export", kExport, ParseExport, RunAs<TExportOptions, ExportActiveTrees>},
    {"picture", kPicture, ParsePicture, RunPicture},
    {"print", kPrint, ParsePrint, RunPrint},
    {"statistics", kStatistics, ParseStatistics, RunStatistics},
    {"duplicates", kDuplicates, ParseDuplicates, RunPlain<RemoveDuplicateTrees>},
    {"select", kSelect, ParseSelect, RunAs<TSelectOptions, SelectActiveTrees>},
    {"order", kOrder, ParseOrder, RunAs<TOrderOptions, ChooseOrder>},
    {"rooting", kRooting, ParseRooting, RunAs<TRootingOptions, ChooseRooting>},
    {"outgroup", kOutgroup, ParseOutgroup, RunAs<TOutgroupOptions, ChooseOutgroupLeaves>},
    {"prune", kPrune, ParsePrune, RunAs<TPruneOptions, PruneLeaves>},
    {"compare-tree", kCompareTree, ParseCompareTree, RunAs<TCompareTreeOptions, CompareTreeWith>},
    {"consensus", kConsensus, ParseConsensus, RunAs<TConsensusOptions, ComputeConsensus>},
    {"distances", kDistances, ParseDistances, RunDistances},
    {"compare-with", kCompareWith, ParseCompareWith, RunCompareWith},
    {"reconcile", kReconcile, ParseReconcile, RunReconcile},
    {"map-all", kMapAll, ParseMapAll, RunMapAll},
    {"prune-each-leaf", kPruneEachLeaf, ParsePruneEachLeaf, RunPlain<PruneEachAssociateLeaf>},
    {"map-options", kMapOptions, ParseMapOptions, RunAs<TMapOptionsChoice, ChooseMapOptions>},
    {"search", kSearch, ParseSearch, RunAs<TSearchOptions, HeuristicSearch>},
    {"notes", kNotes, ParseNotes, RunAs<TNotesOptions, AboutTrees>},
    {"buffer", kBuffer, ParseBuffer, RunBuffer},
    {"echo", kEcho, ParseEcho, RunEcho},
};

}  // namespace

// The table lives as long as the program, so the span, and the row pointers kept in parsed
// commands, stay valid.
std::span<const TCliCommandEntry> CliCommands() { return kCommands; }

const TCliCommandEntry* FindCliCommand(std::string_view word) {
  // Compares exactly, so the caller lowers the word first: "Open" would not be found. An unknown
  // word gives nullptr, which the caller must check.
  for (const TCliCommandEntry& entry : kCommands) {
    if (entry.Word == word) return &entry;
  }
  return nullptr;
}

std::string UsageText() {
  std::string text =
      "usage: trevisk-cli [--ascii] [--echo FILE] [-e COMMANDS | SCRIPT | -]\n"
      "commands (one a line, or separated by \";\"; \"#\" starts a comment):\n";
  // Goes through the same table that the lookup uses, so a new row appears in the usage text
  // without a change here. A command with two forms, such as buffer, gets two lines.
  for (const TCliCommandEntry& entry : kCommands) {
    for (std::string_view usage : entry.Usage) {
      text += "  ";
      text += usage;
      text += '\n';
    }
  }
  return text;
}
