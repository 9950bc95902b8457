/*
 * Turns the program's arguments into options and a script's text into commands ready to run.
 * ParseScript cuts the text at line ends and semicolons and passes each piece to ParseOne, which
 * splits it, finds the table row for its first word, lets that row's parser take the arguments and
 * keeps the result with the row. Nothing runs here, and one error leaves the script without
 * commands.
 */
#include "app/cli/command_line.h"

#include "app/cli/arguments.h"
#include "app/cli/command_table.h"
#include "output/text_case.h"

namespace {

// One command's text (comment and separators already removed); false with `error` set.
bool ParseOne(std::string_view text, int line, std::vector<TScriptCommand>& commands, std::string& error) {
  std::vector<TArgument> split;
  if (!SplitArguments(text, split, error)) return false;
  // Blank lines, comment lines and a trailing semicolon end up here and give no command.
  if (split.empty()) return true;
  if (!split.front().Key.empty() || split.front().Quoted) {
    error = "a command must begin with its word, not \"" + std::string(text) + "\"";
    return false;
  }
  const std::string word = AsciiLower(split.front().Value);
  const TCliCommandEntry* entry = FindCliCommand(word);
  if (entry == nullptr) {
    error = "unknown command \"" + word + "\"";
    return false;
  }
  split.erase(split.begin());
  TArguments arguments(word, std::move(split));
  TCliCommand command = entry->Parse(arguments);
  // Finish must follow the parser: before it the arguments are still unused and would be refused.
  arguments.Finish();
  if (!arguments.Error().empty()) {
    error = arguments.Error();
    return false;
  }
  // `split` had a word, so both searches find a character.
  size_t first = text.find_first_not_of(" \t\r");
  size_t last = text.find_last_not_of(" \t\r");
  commands.push_back({line, std::string(text.substr(first, last - first + 1)), std::move(command), entry});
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
  // --help does not end the loop, so a later bad argument is still an error.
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
        // The ++i takes the next argument as it is, even when it begins with a dash.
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
    // After the first error later pieces are no longer parsed, so the message names the earliest
    // line.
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
    // Inside quotes # and ; are plain text, and the other kind of quote does not close the string.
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
  // The last line may have no line end, so its text is still waiting in `current`.
  flush();
  if (!parse.Error.empty()) parse.Commands.clear();
  return parse;
}
