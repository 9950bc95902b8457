// The tokenizer shared by every text tree-file reader: a table-driven state machine over one byte of
// look-ahead (`Ch`), reading from a `TNexusInput`.
//
// It never fails by itself; problems show as the kinds tkEndOfFile and tkBroken, which the callers
// turn into numbered errors. Blanks are tokens (tkSpace); tabs, line feeds and comments between tokens
// are not. A word begins with a letter (every byte 128..255 counts as one, so UTF-8 labels are words)
// and may hold letters, digits, `.` and `_`. A number is an optional `-`, digits, at most one `.` with
// digits, and an exponent (`e` or `E`, an optional sign, digits) that belongs to the number only when
// the number has a digit and a digit, or a sign and a digit, follows the `e` (two bytes of look-ahead
// in the input). Quoted tokens end at the closing quote or at the end of their line, `''` standing for
// one quote. Comments `[...]` nest (`[a [b] c]` is one comment); a plain comment `[&U]` or `[&R]`
// (either case) just before a token is that token's `RootingMark`. Output comments `[!...]` of any
// length are written line
// by line to the display buffer and kept for `TakeOutputComments` (whole lines, while they fit in
// 1023 bytes; notes that did not fit end with `kNotesCutLine`). Ctrl-Z and NUL end the file outside
// quotes and comments and break the token inside them; a token that reaches 254 bytes is broken too.
//
// The input's `TokenStart` is set to the token's first byte (or its opening quote), past the line
// breaks, tabs and comments before it. Nothing is allocated per token: the token lives in a fixed
// `TLineBuffer`, the output comments in a fixed accumulator.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/line_buffer.h"
#include "files/nexus_input.h"

enum TTokenKind : uint8_t {
  tkWord = 0,
  tkNumber = 1,
  tkLeftParen = 2,
  tkRightParen = 3,
  tkPeriod = 4,
  tkSemicolon = 5,
  tkColon = 6,
  tkDash = 7,
  tkComma = 8,
  tkAsterisk = 9,
  tkEquals = 10,
  tkHash = 11,
  tkSpace = 12,
  tkEndOfFile = 13,
  tkOther = 14,
  tkBroken = 15,
};

class TNexusLexer {
 public:
  static constexpr int kMaxOutputComments = 1023;
  static constexpr uint8_t kCtrlZ = 26;
  // The last line of notes whose output comments were longer than the accumulator.
  static constexpr std::string_view kNotesCutLine = "(notes cut: more than 1024 characters)\n";

  // Binds the input (not owned; it must outlive the lexer).
  explicit TNexusLexer(TNexusInput& input);
  // Binds another input and forgets the output comments and the current token.
  void Init(TNexusInput& input);

  // Reads one raw token, blanks included.
  void NextToken();
  // Reads tokens until one that is not a blank.
  void NextNonBlank();
  // NEXUS words in tree descriptions: a word or number followed at once (on its line) by letters,
  // digits, `.`, `_` or `-` takes them and is a word (`A-1`, `2_A`, `Crab-E.Mac`), since a token
  // is a number only when all of it is one.
  void JoinWord();

  TTokenKind Kind() const { return kind_; }
  // 'U' or 'R' when a `[&U]` or `[&R]` comment stood between the previous token and this one
  // (NextNonBlank: the previous non-blank token), else 0.
  char RootingMark() const { return rooting_mark_; }
  // The token was written in quotes.
  bool Quoted() const { return quoted_; }
  const TLineBuffer& Token() const { return token_; }
  std::string_view TokenView() const { return token_.View(); }
  // The token as written (quotes removed, a doubled quote reduced to one).
  std::string TokenText() const { return token_.Text(); }
  // The token with ASCII a..z turned into A..Z.
  std::string TokenTextUpper() const;

  // The output comments read since the last call, each line ending in a line feed; empties them.
  std::string TakeOutputComments();

  // Advances past carriage returns and line feeds; `AtEnd` then tells whether the file ends there.
  void SkipLineBreaks();
  // Advances at least one byte, then past blanks, tabs and `[...]` comments (a comment runs to the
  // next `]` or to the end of the file); returns the first other byte, Ctrl-Z at the end.
  uint8_t SkipBlanksAndComments();
  // Reads the next byte into `Ch`: NUL becomes Ctrl-Z, and the carriage return of a CR LF pair is
  // dropped. For readers that pass over bytes one at a time between tokens.
  uint8_t Advance();
  // `Ch` is Ctrl-Z (the end of the file, or NUL).
  bool AtEnd() const { return ch_ == kCtrlZ; }
  uint8_t Ch() const { return ch_; }

  TNexusInput& Input() { return *input_; }
  const TNexusInput& Input() const { return *input_; }

 private:
  void TakeChFromInput();
  uint8_t ReadPlainToken();
  uint8_t Step();
  void AppendCh() { token_.Append(static_cast<char>(ch_)); }
  bool ExponentFollows();
  void FlushOutputLine();
  void FlushOutputChunk(bool lineEnd);
  // An output comment's line is passed on in pieces of this many bytes (a multiple of 8, so that
  // tab stops stay where they are), below the token buffer's limit.
  static constexpr int kOutputChunk = 248;
  void PadToTabStop();
  TTokenKind DecideKind() const;

  TNexusInput* input_;
  TLineBuffer token_;
  TTokenKind kind_ = tkWord;
  uint8_t ch_ = kCtrlZ;
  uint8_t char_class_ = 0;
  bool in_output_comment_ = false;
  std::array<char, kMaxOutputComments> output_comments_{};
  int output_length_ = 0;
  int line_start_ = 0;         // where the accumulator's current line begins
  bool line_dropped_ = false;  // the current line did not fit
  bool comments_cut_ = false;
  char rooting_mark_ = 0;
  bool quoted_ = false;
  bool line_ended_ = false;  // the token ended at a line feed, which it passed
  std::array<uint8_t, 3> comment_head_{};  // the first bytes of the plain comment being read
  uint8_t comment_size_ = 0;
  int comment_depth_ = 0;  // comments open inside the one being read
};
