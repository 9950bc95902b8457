// The arguments of one script command: bare words, key=value, and quoted strings ("..." or '...')
// for names with blanks. Keys and keyword values are taken without regard to case; file names and
// labels as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// "a|b|c": the choices of a keyword as usage errors name them.
std::string ChoiceList(const std::vector<std::string_view>& choices);

// One argument: `key=value`, or a bare word or quoted string (no key).
struct TArgument {
  std::string Key;  // lower case; empty for a bare word
  std::string Value;
  bool Quoted = false;  // the value came (partly) from quotes, so it is never a keyword
};

// A command's text split into its arguments; false with `error` for an unterminated quote.
bool SplitArguments(std::string_view text, std::vector<TArgument>& arguments, std::string& error);

// The arguments of one command as it is parsed: each must be used once, so that a misspelt or
// misplaced one is a usage error rather than silently ignored. The first failure is kept.
class TArguments {
 public:
  TArguments(std::string command, std::vector<TArgument> arguments);

  // The next unused bare word or quoted string.
  std::optional<TArgument> Positional();
  std::optional<std::string> Value(std::string_view key);
  // A bare (unquoted) word used as a switch.
  bool Flag(std::string_view word);
  // A keyword value among `choices`; the index of the one given, or `fallback` when the key is absent.
  int Choice(std::string_view key, const std::vector<std::string_view>& choices, int fallback);
  std::optional<long long> Number(std::string_view key, long long low, long long high);
  long long CheckedNumber(const std::string& what, const std::string& text, long long low, long long high);
  std::string RequiredPositional(std::string_view what);
  // Every argument was used; otherwise the first one left is the error.
  void Finish();
  void Fail(std::string message);
  const std::string& Error() const { return error_; }
  const std::string& Command() const { return command_; }

 private:
  std::string command_;
  std::vector<TArgument> arguments_;
  std::vector<bool> used_;
  std::string error_;
};
