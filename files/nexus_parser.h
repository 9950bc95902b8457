// The command reader of NEXUS files: commands and block names through the keyword tables, and the
// small `= value ;` forms that the block readers are built from.
//
// Every operation leaves its outcome in `Error` (a code of output/error_info.h, 0 while all is well),
// `Command`, `Block` or its result; none throws. Value reads skip blanks; only `ReadCommand`,
// `SkipToSemicolon` and `CheckHeader` see raw tokens. An operation does not clear an earlier error
// (only SkipBlock clears the 20 of the unknown commands it passes over),
// so the block readers test `Error` after each step and stop at the first failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/keywords.h"
#include "files/nexus_input.h"
#include "files/nexus_lexer.h"

class TNexusParser {
 public:
  // Binds the input (not owned; it must outlive the parser).
  explicit TNexusParser(TNexusInput& input);
  virtual ~TNexusParser() = default;
  TNexusParser(const TNexusParser&) = delete;
  TNexusParser& operator=(const TNexusParser&) = delete;

  // Binds another input: `Error` 0, `Command` cmdNone, `Block` blkUnknown, a fresh lexer.
  void Init(TNexusInput& input);
  // Records a non-zero `Error` in ErrorInfo with the input's place and the current token as written.
  void Done();

  // The first raw token is `#` and the next one, upper-cased, is NEXUS.
  [[nodiscard]] bool CheckHeader();
  // Discards raw tokens up to the next word and looks it up: an unknown word leaves cmdNone and
  // error 20; the end of the file gives 10, a broken token 11.
  void ReadCommand();
  // BEGIN name ; (errors 51, 11, 21, 22, or those of ReadCommand).
  void ReadBegin();
  // Reads commands up to END, each skipped to its `;`; unknown commands inside are not errors.
  void SkipBlock();
  // Discards raw tokens up to and including the next `;` (10 at the end of the file).
  void SkipToSemicolon();
  // = word ;  The word upper-cased when `upper` is set; empty on error (31, 15, 22).
  std::string ReadEqualsWord(bool upper);
  // = word, upper-cased, without the `;`.
  std::string ReadEqualsWordOpen();
  // = number; 0 on error (31, 14, 13).
  double ReadEqualsNumber();
  // = number ;
  double ReadEqualsNumberEnd();
  // The next non-blank token, a word (NEXUS words joined, TNexusLexer::JoinWord) or a number, as
  // written (11 otherwise).
  std::string ReadName();

  // The command of a word, or cmdNone. A reader of another dialect replaces the table.
  virtual int16_t LookupCommand(std::string_view word) const { return NexusCommandId(word); }

  int16_t Error() const { return error_; }
  void SetError(int16_t code) { error_ = code; }
  int16_t Command() const { return command_; }
  int16_t Block() const { return block_; }
  TNexusLexer& Lexer() { return lexer_; }
  const TNexusLexer& Lexer() const { return lexer_; }

 private:
  // Reads the next non-blank token and sets `code` unless it is of `kind`.
  bool Expect(TTokenKind kind, int16_t code);
  bool ReadEqualsWordValue(bool upper, std::string& word);
  bool ReadEqualsNumberValue(double& value);

  int16_t error_ = 0;
  int16_t command_ = cmdNone;
  int16_t block_ = blkUnknown;
  TNexusLexer lexer_;
};
