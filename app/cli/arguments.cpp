/*
 * Splits the text of one command into arguments and hands them out so that each is taken once.
 * SplitArguments fills a list; TArguments keeps a used_ mark beside each argument, which
 * Positional, Value and Flag set when they take it and skip when it is set. Positional takes the
 * first unused argument without a key, whatever its word, so the order in which a caller asks for
 * positionals and flags matters. Failures go to error_, where the first one stays, and Finish
 * comes last to report what was not taken.
 */
#include "app/cli/arguments.h"

#include <charconv>
#include <utility>

#include "output/text_case.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string ChoiceList(const std::vector<std::string_view>& choices) {
  std::string list;
  for (std::string_view choice : choices) list.append(list.empty() ? "" : "|").append(choice);
  return list;
}

// Results are appended, and those split before an unterminated quote stay in `arguments` on
// failure.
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
        argument.Key = AsciiLower(word);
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

TArguments::TArguments(std::string command, std::vector<TArgument> arguments)
    : command_(std::move(command)), arguments_(std::move(arguments)), used_(arguments_.size(), false) {}

std::optional<TArgument> TArguments::Positional() {
  for (size_t i = 0; i < arguments_.size(); ++i) {
    if (!used_[i] && arguments_[i].Key.empty()) {
      used_[i] = true;
      return arguments_[i];
    }
  }
  return std::nullopt;
}

std::optional<std::string> TArguments::Value(std::string_view key) {
  std::optional<std::string> value;
  for (size_t i = 0; i < arguments_.size(); ++i) {
    if (!used_[i] && arguments_[i].Key == key) {
      // The later value still replaces the earlier one, but the recorded error makes the parse
      // fail.
      if (value) Fail(std::string(key) + "= is given twice");
      used_[i] = true;
      value = arguments_[i].Value;
    }
  }
  return value;
}

// Takes every match, so a repeated switch is no error. `word` must be lower case, since only the
// argument is lowered.
bool TArguments::Flag(std::string_view word) {
  bool found = false;
  for (size_t i = 0; i < arguments_.size(); ++i) {
    if (!used_[i] && arguments_[i].Key.empty() && !arguments_[i].Quoted &&
        AsciiLower(arguments_[i].Value) == word) {
      used_[i] = true;
      found = true;
    }
  }
  return found;
}

// A wrong value also returns `fallback`, so only the error tells it from an absent key.
int TArguments::Choice(std::string_view key, const std::vector<std::string_view>& choices, int fallback) {
  const std::optional<std::string> value = Value(key);
  if (!value) return fallback;
  const std::string lower = AsciiLower(*value);
  for (size_t i = 0; i < choices.size(); ++i) {
    if (lower == choices[i]) return static_cast<int>(i);
  }
  Fail(std::string(key) + "=" + *value + " is not one of " + ChoiceList(choices));
  return fallback;
}

std::optional<long long> TArguments::Number(std::string_view key, long long low, long long high) {
  const std::optional<std::string> value = Value(key);
  if (!value) return std::nullopt;
  return CheckedNumber(std::string(key) + "=", *value, low, high);
}

long long TArguments::CheckedNumber(const std::string& what, const std::string& text, long long low,
                                    long long high) {
  long long number = 0;
  const char* end = text.data() + text.size();
  // from_chars takes no leading blank or plus sign, reports overflow in `status`, and stops at the
  // first other character, so 12x leaves `stop` short of `end`.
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

std::string TArguments::RequiredPositional(std::string_view what) {
  const std::optional<TArgument> argument = Positional();
  if (!argument) {
    Fail("\"" + command_ + "\" needs " + std::string(what));
    return {};
  }
  return argument->Value;
}

void TArguments::Finish() {
  // An earlier failure ends the loop at once, so the leftovers of a failed parse do not hide its
  // cause.
  for (size_t i = 0; i < arguments_.size() && error_.empty(); ++i) {
    if (used_[i]) continue;
    const TArgument& argument = arguments_[i];
    Fail("\"" + command_ + "\" does not take " +
         (argument.Key.empty() ? "\"" + argument.Value + "\"" : argument.Key + "="));
  }
}

void TArguments::Fail(std::string message) {
  if (error_.empty()) error_ = std::move(message);
}
