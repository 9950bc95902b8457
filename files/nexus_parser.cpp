/*
 * Turns the lexer's tokens into commands, block names and values for the block readers. Each step
 * pulls tokens from the one lexer and reports through `error_`, `command_` and `block_`, which
 * later steps and the callers test. `ReadBegin` and `SkipBlock` are built on `ReadCommand`, the
 * value readers on `Expect`. Errors stay set until `Init`, `SetError` or `SkipBlock` clears them,
 * so a caller must stop at the first failure.
 */
#include "files/nexus_parser.h"

#include <charconv>
#include <cmath>

#include "output/error_info.h"

TNexusParser::TNexusParser(TNexusInput& input) : lexer_(input) {}

void TNexusParser::Init(TNexusInput& input) {
  error_ = kErrNone;
  command_ = cmdNone;
  block_ = blkUnknown;
  lexer_.Init(input);
}

// Only a failure is recorded, so that a reader that succeeded leaves ErrorInfo as it found it.
void TNexusParser::Done() {
  if (error_ == kErrNone) return;
  const TNexusInput& input = lexer_.Input();
  SetErrorPosition(error_, lexer_.TokenView(), input.Line(), input.Column(), input.TokenStart(),
                   input.Position());
}

// Raw tokens are read here, so a blank between `#` and the word makes the test fail.
bool TNexusParser::CheckHeader() {
  lexer_.NextToken();
  if (lexer_.Kind() != tkHash) return false;
  lexer_.NextToken();
  return lexer_.TokenTextUpper() == "NEXUS";
}

void TNexusParser::ReadCommand() {
  command_ = cmdNone;
  for (;;) {
    lexer_.NextToken();
    switch (lexer_.Kind()) {
      case tkWord:
        command_ = LookupCommand(lexer_.TokenView());
        if (command_ == cmdNone) error_ = kErrUnknownCommand;
        return;
      case tkEndOfFile:
        error_ = kErrUnexpectedEof;
        return;
      case tkBroken:
        error_ = kErrSyntax;
        return;
      // Numbers, blanks and punctuation are dropped, among them the `;` that `SkipBlock` leaves
      // unread after END.
      default:
        break;
    }
  }
}

// The token is consumed even when it is of the wrong kind, and stays current so that `Done` can
// report it.
bool TNexusParser::Expect(TTokenKind kind, int16_t code) {
  lexer_.NextNonBlank();
  if (lexer_.Kind() == kind) return true;
  error_ = code;
  return false;
}

void TNexusParser::ReadBegin() {
  ReadCommand();
  if (command_ == cmdNone) return;  // ReadCommand has set the error
  if (command_ != cmdBegin) {
    error_ = kErrExpectingBegin;
    return;
  }
  if (!Expect(tkWord, kErrSyntax)) return;
  block_ = LookupBlock(lexer_.TokenView());
  if (block_ == blkUnknown) {
    error_ = kErrUnknownBlock;
    return;
  }
  Expect(tkSemicolon, kErrExpectingSemicolon);
}

void TNexusParser::SkipBlock() {
  // `ReadCommand` does not reset `error_` on success, so the unknown-command code may stay set
  // while the loop runs. In `FOO x; END;` FOO sets it, END is still found through `command_`, and
  // the last line clears it.
  const auto going_on = [this] { return error_ == kErrNone || error_ == kErrUnknownCommand; };
  ReadCommand();
  while (going_on() && command_ != cmdEnd) {
    SkipToSemicolon();
    if (going_on()) ReadCommand();
  }
  if (error_ == kErrUnknownCommand) error_ = kErrNone;
}

void TNexusParser::SkipToSemicolon() {
  for (;;) {
    lexer_.NextToken();
    if (lexer_.Kind() == tkSemicolon) return;
    if (lexer_.Kind() == tkEndOfFile) {
      error_ = kErrUnexpectedEof;
      return;
    }
  }
}

bool TNexusParser::ReadEqualsWordValue(bool upper, std::string& word) {
  if (!Expect(tkEquals, kErrExpectingEquals) || !Expect(tkWord, kErrExpectingQuoted)) return false;
  word = upper ? lexer_.TokenTextUpper() : lexer_.TokenText();
  return true;
}

std::string TNexusParser::ReadEqualsWord(bool upper) {
  std::string word;
  if (!ReadEqualsWordValue(upper, word) || !Expect(tkSemicolon, kErrExpectingSemicolon)) return {};
  return word;
}

std::string TNexusParser::ReadEqualsWordOpen() {
  std::string word;
  if (!ReadEqualsWordValue(true, word)) return {};
  return word;
}

// The conversion does not depend on the locale, takes the whole token or fails, and refuses
// infinities and NaN (a quoted '-inf' is a number token), which no caller could use.
bool TNexusParser::ReadEqualsNumberValue(double& value) {
  if (!Expect(tkEquals, kErrExpectingEquals) || !Expect(tkNumber, kErrExpectingNumber)) return false;
  const std::string_view text = lexer_.TokenView();
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // `1e999` is out of range and fails on `ec`; a valid prefix with bytes left over fails on `end`.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    error_ = kErrNumericFormat;
    return false;
  }
  return true;
}

double TNexusParser::ReadEqualsNumber() {
  double value = 0;
  // A refused infinity may already be in `value`, so failure returns a plain 0.
  return ReadEqualsNumberValue(value) ? value : 0;
}

double TNexusParser::ReadEqualsNumberEnd() {
  double value = 0;
  if (!ReadEqualsNumberValue(value) || !Expect(tkSemicolon, kErrExpectingSemicolon)) return 0;
  return value;
}

std::string TNexusParser::ReadName() {
  lexer_.NextNonBlank();
  // Joining must come before the kind test: `2_A` starts as a number and becomes one word.
  lexer_.JoinWord();
  if (lexer_.Kind() != tkWord && lexer_.Kind() != tkNumber) {
    error_ = kErrSyntax;
    return {};
  }
  return lexer_.TokenText();
}
