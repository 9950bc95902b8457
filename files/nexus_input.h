// The character input of the tokenizer: one byte of a text file or of an in-memory text at a time,
// with the line and column counters that error reports carry.
//
// Counters: `Position` is the offset of `CurrentChar` in the text (the byte read when the input was
// opened has offset 0); `Line` and `Column` give the place of `CurrentChar` (a line feed sets the
// column to 0 and begins the next line, a carriage return sets the column to 0, a tab moves the column
// to the next multiple of 8, any other byte adds 1). The counters are 32-bit and saturate instead of
// wrapping.
//
// Line ends: a carriage return that is followed by a line feed is delivered as it is (the tokenizer
// drops it); a carriage return followed by anything else (old Mac text) is delivered as a line feed, so
// that LF, CR LF and CR all end a line. A read past the end, or after a read error, returns 0 and leaves
// the counters as they are; a NUL byte in the text also reads as 0, so `AtEnd` holds for both, and
// the input remembers where the first NUL stood (no text file holds one: the readers refuse it).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TNexusInput;

// A NUL byte the input has read is the error of the reading, at the NUL's place, unless an error
// was found before the NUL was read. False when the NUL error was recorded.
bool RefuseNul(const TNexusInput& input);

// Whether a file can be read as text: 0, kErrFileNotFound, or kErrNotRegularFile for a folder, a
// FIFO, a device or a socket (a FIFO would block the reading for ever).
int CheckTextFile(const std::string& fileName);

class TNexusInput {
 public:
  static constexpr int kMaxPeek = 8;

  // An input with nothing to read (`AtEnd`), until `Open` succeeds.
  TNexusInput();
  // Reads `text` (copied) instead of a file: tests and the text of an edit window.
  explicit TNexusInput(std::string_view text);
  TNexusInput(TNexusInput&&) noexcept;
  TNexusInput& operator=(TNexusInput&&) noexcept;
  ~TNexusInput();

  // Opens the file for reading and reads its first byte; false when it cannot be opened or is no
  // regular file (the input is then at its end).
  [[nodiscard]] bool Open(const std::string& fileName);
  void Close();

  // Reads the next byte into `CurrentChar`, updates the counters and returns it; 0 at the end.
  // Inline for the common byte (printable, buffered, counters far from saturation); the rest
  // takes the full path.
  uint8_t ReadChar() {
    if (!failed_ && next_ < end_ && column_ < kFastLimit && position_ < kFastLimit) {
      const auto b = static_cast<uint8_t>(buffer_[next_]);
      if (b >= ' ') {
        ++next_;
        current_ = b;
        ++position_;
        ++column_;
        return b;
      }
    }
    return ReadCharSlow();
  }
  // The k-th byte after `CurrentChar` (1 <= k <= kMaxPeek) as `ReadChar` would deliver it, without
  // reading it; 0 past the end or for k outside that range. The tokenizer's look-ahead for exponents.
  uint8_t Peek(int k);
  void MarkTokenStart() { token_start_ = position_; }
  // The buffered bytes after `CurrentChar` (possibly none, never past the text's end), for
  // scanning a run of bytes without reading them one at a time.
  std::string_view Ahead() const {
    return failed_ ? std::string_view() : std::string_view(buffer_.data() + next_, end_ - next_);
  }
  // `CurrentChar` followed by `Ahead()`, when the current byte still stands in the buffer as it
  // was delivered; empty otherwise (at the start of a refilled buffer, after a lone carriage
  // return, at the end).
  std::string_view FromCurrent() const {
    if (failed_ || next_ == 0 || static_cast<uint8_t>(buffer_[next_ - 1]) != current_) return {};
    return std::string_view(buffer_.data() + next_ - 1, end_ - next_ + 1);
  }
  // Makes `Ahead()` hold at least `count` bytes (at most the buffer's size less one), unless the
  // text ends first; for scanning a whole stretch of text in place.
  void Prefetch(std::size_t count);
  // Reads the first n bytes of `Ahead()`, which must all be printable (>= ' '), exactly as n
  // calls of ReadChar would.
  void ReadPrintable(std::size_t n) {
    if (n == 0) return;
    next_ += n;
    current_ = static_cast<uint8_t>(buffer_[next_ - 1]);
    const auto step = static_cast<int64_t>(n);
    position_ = static_cast<int32_t>(std::min<int64_t>(position_ + step, INT32_MAX));
    column_ = static_cast<int32_t>(std::min<int64_t>(column_ + step, INT32_MAX));
  }
  // Reads up to and including the next line feed (or to the end) and then the first byte of the
  // following line. The counters follow these reads, so that later errors give their true place.
  void SkipLine();
  bool AtEnd() const { return current_ == 0; }
  // A NUL byte has been read; its place (the counters as they stood at it).
  bool SawNul() const { return nul_seen_; }
  int32_t NulLine() const { return nul_line_; }
  int32_t NulColumn() const { return nul_column_; }
  int32_t NulPosition() const { return nul_position_; }

  uint8_t CurrentChar() const { return current_; }
  int32_t Line() const { return line_; }
  int32_t Column() const { return column_; }
  int32_t TokenStart() const { return token_start_; }
  int32_t Position() const { return position_; }

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  static constexpr int32_t kFastLimit = INT32_MAX - 1;

  uint8_t ReadCharSlow();
  void Start();
  // Makes `count` unread bytes available in the buffer if the text still has them; false otherwise.
  bool Ensure(std::size_t count);
  // The byte at `index` bytes past the next unread one, with a lone carriage return turned into a line
  // feed; -1 past the end.
  int ByteAt(std::size_t index);
  void Count(uint8_t c);
  void NoteNul();

  std::unique_ptr<std::FILE, FileCloser> file_;
  std::vector<char> buffer_;
  std::size_t next_ = 0;  // first unread byte in buffer_
  std::size_t end_ = 0;   // end of the valid bytes in buffer_
  bool failed_ = true;    // end passed or read error: every read returns 0
  uint8_t current_ = 0;
  int32_t line_ = 1;
  int32_t column_ = 1;
  int32_t token_start_ = 0;
  int32_t position_ = 0;
  bool nul_seen_ = false;
  int32_t nul_line_ = 0;
  int32_t nul_column_ = 0;
  int32_t nul_position_ = 0;
};
