#include "files/nexus_lexer.h"

#include <initializer_list>
#include <utility>

#include "output/display_buffer.h"
#include "output/text_case.h"

namespace {

enum TCharClass : uint8_t {
  ccLetter = 0,
  ccDigit = 1,
  ccLeftParen = 2,
  ccRightParen = 3,
  ccPeriod = 4,
  ccSemicolon = 5,
  ccColon = 6,
  ccDash = 7,
  ccComma = 8,
  ccAsterisk = 9,
  ccEquals = 10,
  ccQuote = 11,
  ccUnderscore = 12,
  ccLeftBracket = 13,
  ccRightBracket = 14,
  ccBang = 15,
  ccHash = 16,
  ccEnd = 17,
  ccCarriageReturn = 18,
  ccLineFeed = 19,
  ccTab = 20,
  ccBlank = 21,
  ccQuery = 22,
  ccNul = 23,
  ccOther = 24,
  kClassCount = 25,
};

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> classes{};
  for (auto& c : classes) c = ccOther;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = ccLetter;
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = ccLetter;
  for (int c = 128; c <= 255; ++c) classes[c] = ccLetter;  // UTF-8 lead and continuation bytes
  for (int c = '0'; c <= '9'; ++c) classes[c] = ccDigit;
  classes['('] = ccLeftParen;
  classes[')'] = ccRightParen;
  classes['.'] = ccPeriod;
  classes[';'] = ccSemicolon;
  classes[':'] = ccColon;
  classes['-'] = ccDash;
  classes[','] = ccComma;
  classes['*'] = ccAsterisk;
  classes['='] = ccEquals;
  classes['\''] = ccQuote;
  classes['_'] = ccUnderscore;
  classes['['] = ccLeftBracket;
  classes[']'] = ccRightBracket;
  classes['!'] = ccBang;
  classes['#'] = ccHash;
  classes[26] = ccEnd;
  classes['\r'] = ccCarriageReturn;
  classes['\n'] = ccLineFeed;
  classes['\t'] = ccTab;
  classes[' '] = ccBlank;
  classes['?'] = ccQuery;
  classes[0] = ccNul;
  return classes;
}

constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

enum TState : uint8_t {
  stStart = 0,
  stBroken = 1,
  stDone = 2,
  stWord = 3,
  stQuoted = 4,
  stAfterQuote = 5,
  stNumber = 6,
  stFraction = 7,
  stComment = 8,
  stCommentStart = 9,
  stExponentMark = 10,  // after the `e`: the look-ahead has seen a sign or a digit here
  stExponent = 11,
  kStateCount = 12,
};

enum class TAction : uint8_t {
  Keep,           // append Ch
  Skip,           // advance
  Take,           // append Ch and advance
  Stop,           // leave Ch for the next token
  Exponent,       // take the `e` of an exponent, else stop
  OutputComment,  // skip the `!` of `[!`
  CommentEnd,     // flush an output comment's line, restart the token, skip the `]`
  CommentLine,    // flush an output comment's line, skip the line feed
  CommentTab,     // pad an output comment to the next tab stop, skip the tab
  CommentChar,    // take inside an output comment, else skip
  CommentFirst,   // note the first byte of a plain comment and skip it
  CommentOpen,    // a `[` inside a comment opens a nested one
};

struct TStep {
  TAction action;
  TState next;
};

using TRow = std::array<TStep, kClassCount>;

constexpr TRow Row(TStep otherwise, std::initializer_list<std::pair<TCharClass, TStep>> cases) {
  TRow row{};
  for (auto& step : row) step = otherwise;
  for (const auto& [cls, step] : cases) row[cls] = step;
  return row;
}

using enum TAction;

// The step for each state and class of Ch. Every path that reaches stStart again has advanced.
// Ch is never NUL (Advance delivers it as Ctrl-Z); its entries only keep the rows whole.
constexpr std::array<TRow, kStateCount> kSteps{{
    // stStart
    Row({Take, stDone}, {{ccLetter, {Take, stWord}},
                         {ccDigit, {Take, stNumber}},
                         {ccDash, {Take, stNumber}},
                         {ccQuote, {Skip, stQuoted}},
                         {ccLineFeed, {Skip, stStart}},
                         {ccTab, {Skip, stStart}},
                         {ccLeftBracket, {Skip, stCommentStart}},
                         {ccEnd, {Keep, stDone}},
                         {ccNul, {Keep, stDone}}}),
    // stBroken, stDone: never looked up
    Row({Stop, stBroken}, {}),
    Row({Stop, stDone}, {}),
    // stWord
    Row({Stop, stDone}, {{ccLetter, {Take, stWord}},
                         {ccDigit, {Take, stWord}},
                         {ccPeriod, {Take, stWord}},
                         {ccUnderscore, {Take, stWord}},
                         {ccLineFeed, {Skip, stDone}}}),
    // stQuoted
    Row({Take, stQuoted}, {{ccQuote, {Skip, stAfterQuote}},
                           {ccEnd, {Stop, stBroken}},
                           {ccNul, {Stop, stBroken}},
                           {ccLineFeed, {Skip, stDone}}}),
    // stAfterQuote: the quote was closed, so the end of the file right after it ends the token
    Row({Stop, stDone}, {{ccQuote, {Take, stQuoted}}}),
    // stNumber
    Row({Stop, stDone}, {{ccDigit, {Take, stNumber}},
                         {ccPeriod, {Take, stFraction}},
                         {ccLetter, {Exponent, stExponentMark}},
                         {ccLineFeed, {Skip, stDone}}}),
    // stFraction
    Row({Stop, stDone}, {{ccDigit, {Take, stFraction}},
                         {ccLetter, {Exponent, stExponentMark}},
                         {ccLineFeed, {Skip, stDone}}}),
    // stComment (CommentEnd stays in the comment while a nested one is open)
    Row({CommentChar, stComment}, {{ccRightBracket, {CommentEnd, stStart}},
                                   {ccLeftBracket, {CommentOpen, stComment}},
                                   {ccEnd, {Stop, stBroken}},
                                   {ccNul, {Stop, stBroken}},
                                   {ccLineFeed, {CommentLine, stComment}},
                                   {ccTab, {CommentTab, stComment}}}),
    // stCommentStart: the first byte of a comment is dropped
    Row({CommentFirst, stComment}, {{ccRightBracket, {Skip, stStart}},
                            {ccLeftBracket, {CommentOpen, stComment}},
                            {ccLineFeed, {Skip, stCommentStart}},
                            {ccBang, {OutputComment, stComment}},
                            {ccEnd, {Stop, stBroken}},
                            {ccNul, {Stop, stBroken}}}),
    // stExponentMark: the sign or first digit
    Row({Take, stExponent}, {}),
    // stExponent
    Row({Stop, stDone}, {{ccDigit, {Take, stExponent}}, {ccLineFeed, {Skip, stDone}}}),
}};

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The classes that continue a word.
constexpr std::array<bool, kClassCount> kInWord = [] {
  std::array<bool, kClassCount> in{};
  in[ccLetter] = in[ccDigit] = in[ccPeriod] = in[ccUnderscore] = true;
  return in;
}();

// The classes that continue a word of a tree description.
constexpr std::array<bool, kClassCount> kJoinsWord = [] {
  std::array<bool, kClassCount> in = kInWord;
  in[ccDash] = true;
  return in;
}();

constexpr std::array<bool, kClassCount> kIsDigit = [] {
  std::array<bool, kClassCount> in{};
  in[ccDigit] = true;
  return in;
}();

}  // namespace

TNexusLexer::TNexusLexer(TNexusInput& input) : input_(&input) { Init(input); }

void TNexusLexer::Init(TNexusInput& input) {
  input_ = &input;
  token_.Clear();
  kind_ = tkWord;
  in_output_comment_ = false;
  output_length_ = 0;
  line_start_ = 0;
  line_dropped_ = false;
  comments_cut_ = false;
  TakeChFromInput();
}

void TNexusLexer::TakeChFromInput() {
  ch_ = input_->CurrentChar();
  if (ch_ == 0) ch_ = kCtrlZ;
  char_class_ = kClasses[ch_];
}

uint8_t TNexusLexer::Advance() { return Step(); }

// Advance, inlined into the token loops.
[[gnu::always_inline]] inline uint8_t TNexusLexer::Step() {
  uint8_t c = input_->ReadChar();
  // The input delivers a carriage return only when a line feed follows it.
  if (c == '\r') c = input_->ReadChar();
  ch_ = c == 0 ? kCtrlZ : c;
  char_class_ = kClasses[ch_];
  return ch_;
}

void TNexusLexer::NextToken() {
  token_.Empty();
  in_output_comment_ = false;
  rooting_mark_ = 0;
  quoted_ = false;
  line_ended_ = false;
  comment_size_ = 0;
  comment_depth_ = 0;
  input_->MarkTokenStart();
  TakeChFromInput();
  uint8_t state = ReadPlainToken();
  while (state != stDone && state != stBroken) {
    const TStep step = kSteps[state][char_class_];
    state = step.next;
    switch (step.action) {
      case Keep:
        AppendCh();
        break;
      case Skip:
        // Only a line feed ends a token by being skipped.
        if (state == stDone) line_ended_ = true;
        if (state == stQuoted) quoted_ = true;
        Advance();
        break;
      case Take:
        AppendCh();
        Advance();
        break;
      case Stop:
        break;
      case Exponent:
        if (ExponentFollows()) {
          AppendCh();
          Advance();
        } else {
          state = stDone;
        }
        break;
      case OutputComment:
        in_output_comment_ = true;
        Advance();
        break;
      case CommentEnd:
        if (comment_depth_ > 0) {
          --comment_depth_;
          if (in_output_comment_) AppendCh();
          state = stComment;
          Advance();
          break;
        }
        if (in_output_comment_) FlushOutputLine();
        if (!in_output_comment_ && comment_size_ == 2 && comment_head_[0] == '&') {
          const char mark = static_cast<char>(comment_head_[1] & ~0x20);
          if (mark == 'U' || mark == 'R') rooting_mark_ = mark;
        }
        token_.Clear();
        in_output_comment_ = false;
        Advance();
        break;
      case CommentFirst:
        comment_head_[0] = ch_;
        comment_size_ = 1;
        Advance();
        break;
      case CommentOpen:
        ++comment_depth_;
        comment_size_ = 3;  // no rooting mark
        if (in_output_comment_) {
          if (token_.Length() >= kOutputChunk) FlushOutputChunk(false);
          AppendCh();
        }
        Advance();
        break;
      case CommentLine:
        if (in_output_comment_) FlushOutputLine();
        Advance();
        break;
      case CommentTab:
        if (in_output_comment_) {
          if (token_.Length() >= kOutputChunk) FlushOutputChunk(false);
          PadToTabStop();
        }
        Advance();
        break;
      case CommentChar:
        if (in_output_comment_) {
          if (token_.Length() >= kOutputChunk) FlushOutputChunk(false);
          AppendCh();
        } else if (comment_size_ < 3) {
          comment_head_[comment_size_++] = ch_;
        }
        Advance();
        break;
    }
    // The token begins at its first byte, not at the line breaks, tabs or comments before it.
    if (state == stStart) input_->MarkTokenStart();
    if (token_.IsFull()) state = stBroken;
  }
  kind_ = state == stBroken ? tkBroken : DecideKind();
}

// The bulk of tree descriptions (punctuation, words, numbers without an exponent) without the
// table: the same steps as its rows for these states, in a tight loop. Returns the state in which
// the table takes over: stStart when nothing was read, stNumber or stFraction at a letter (a
// possible exponent), else the end state.
uint8_t TNexusLexer::ReadPlainToken() {
  const auto take = [this] {
    AppendCh();
    Step();
    return !token_.IsFull();
  };
  // Takes Ch and the bytes after it while `inRun` holds, at most up to a full token, as a
  // sequence of takes would; false when the token filled.
  const auto takeRun = [this](const std::array<bool, kClassCount>& inRun) {
    const std::string_view ahead = input_->Ahead();
    const std::size_t room = static_cast<std::size_t>(TLineBuffer::kFull - token_.Length());
    std::size_t run = 0;
    while (run + 1 < room && run < ahead.size() && inRun[kClasses[static_cast<uint8_t>(ahead[run])]]) ++run;
    AppendCh();
    token_.Append(ahead.substr(0, run));
    input_->ReadPrintable(run);
    Step();
    return !token_.IsFull();
  };
  switch (char_class_) {
    case ccLetter:
      do {
        if (!takeRun(kInWord)) return stBroken;
      } while (kInWord[char_class_]);
      if (char_class_ == ccLineFeed) {
        line_ended_ = true;
        Advance();
      }
      return stDone;
    case ccDigit:
    case ccDash: {
      if (!take()) return stBroken;
      uint8_t state = stNumber;
      for (;;) {
        if (char_class_ == ccDigit) {
          if (!takeRun(kIsDigit)) return stBroken;
        } else if (char_class_ == ccPeriod && state == stNumber) {
          if (!take()) return stBroken;
          state = stFraction;
        } else {
          break;
        }
      }
      if (char_class_ == ccLetter) return state;
      if (char_class_ == ccLineFeed) {
        line_ended_ = true;
        Advance();
      }
      return stDone;
    }
    case ccQuote:
    case ccLineFeed:
    case ccTab:
    case ccLeftBracket:
    case ccEnd:
    case ccNul:
      return stStart;
    default:
      AppendCh();
      Advance();
      return stDone;
  }
}

// A rooting mark before the blanks still marks the token after them.
void TNexusLexer::NextNonBlank() {
  NextToken();
  if (kind_ != tkSpace) return;
  char mark = rooting_mark_;
  do {
    NextToken();
    if (rooting_mark_ != 0) mark = rooting_mark_;
  } while (kind_ == tkSpace);
  rooting_mark_ = mark;
}

void TNexusLexer::JoinWord() {
  if ((kind_ != tkWord && kind_ != tkNumber) || quoted_ || line_ended_ || !kJoinsWord[char_class_]) return;
  do {
    AppendCh();
    if (token_.IsFull()) {
      kind_ = tkBroken;
      return;
    }
    Step();
  } while (kJoinsWord[char_class_]);
  kind_ = tkWord;
}

// An `e` belongs to a number only after a digit and before a digit or a signed digit, so that
// `1e` and `1ex` stay a number and a word, and `-e5` a dash and a word.
bool TNexusLexer::ExponentFollows() {
  if (ch_ != 'e' && ch_ != 'E') return false;
  bool has_digit = false;
  for (char c : token_.View()) has_digit = has_digit || IsDigit(static_cast<uint8_t>(c));
  if (!has_digit) return false;
  const uint8_t next = input_->Peek(1);
  return IsDigit(next) || ((next == '+' || next == '-') && IsDigit(input_->Peek(2)));
}

TTokenKind TNexusLexer::DecideKind() const {
  const std::string_view text = token_.View();
  if (text.size() == 1) {
    const uint8_t cls = kClasses[static_cast<uint8_t>(text[0])];
    if (cls <= ccEquals) return static_cast<TTokenKind>(cls);
    switch (cls) {
      case ccHash:
        return tkHash;
      case ccEnd:
        return tkEndOfFile;
      case ccBlank:
        return tkSpace;
      default:
        return tkOther;
    }
  }
  if (!text.empty() && (IsDigit(static_cast<uint8_t>(text[0])) || text[0] == '-')) return tkNumber;
  return tkWord;
}

void TNexusLexer::FlushOutputLine() { FlushOutputChunk(true); }

// A line goes to the display buffer piece by piece as the token buffer fills, and to the
// accumulator whole or not at all: a line that does not fit is taken back and the notes are cut.
void TNexusLexer::FlushOutputChunk(bool lineEnd) {
  if (lineEnd) token_.Append('\n');
  Output().Put(token_.View());
  if (!line_dropped_) {
    const int length = token_.Length();
    if (output_length_ + length <= kMaxOutputComments) {
      for (char c : token_.View()) output_comments_[output_length_++] = c;
    } else {
      output_length_ = line_start_;
      line_dropped_ = true;
      comments_cut_ = true;
    }
  }
  if (lineEnd) {
    line_start_ = output_length_;
    line_dropped_ = false;
  }
  token_.Clear();
}

void TNexusLexer::PadToTabStop() {
  const int target = token_.Length() + 8 - token_.Length() % 8;
  while (token_.Length() < target && token_.Length() < TLineBuffer::kSize) token_.Append(' ');
}

std::string TNexusLexer::TokenTextUpper() const { return AsciiUpper(token_.View()); }

std::string TNexusLexer::TakeOutputComments() {
  std::string text(output_comments_.data(), static_cast<std::size_t>(output_length_));
  if (comments_cut_) text += kNotesCutLine;
  output_length_ = 0;
  line_start_ = 0;
  line_dropped_ = false;
  comments_cut_ = false;
  return text;
}

void TNexusLexer::SkipLineBreaks() {
  TakeChFromInput();
  while (ch_ == '\r' || ch_ == '\n') Advance();
}

uint8_t TNexusLexer::SkipBlanksAndComments() {
  Advance();
  for (;;) {
    if (ch_ == ' ' || ch_ == '\t') {
      Advance();
    } else if (ch_ == '[') {
      while (ch_ != ']' && ch_ != kCtrlZ) Advance();
      if (ch_ == kCtrlZ) return ch_;
      Advance();
    } else {
      return ch_;
    }
  }
}
