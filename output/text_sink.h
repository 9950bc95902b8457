// Where reports and tree descriptions go: the display buffer's sink `Output`, or a text file.
//
// A write statement is one call of `Write`/`WriteLn`: its pieces are joined and handed to the sink
// as one text, so that the display buffer receives it as one piece (cut into 255-byte pieces when
// longer, as the buffer's device does). Numbers are formatted the way reports need them:
// right-aligned in a width (0 = no padding), reals with a fixed number of decimals.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The display buffer's device takes a write statement in pieces of at most kMaxPiece characters
// and ends a row of the statement that reaches kMaxLine characters there; the rest of that row goes
// on on the next one, so nothing is lost. Both count characters, not UTF-8 bytes.
inline constexpr int kMaxPiece = 255;
inline constexpr int kMaxLine = 252;

class TTextSink {
 public:
  virtual ~TTextSink() = default;
  // One write statement's text.
  virtual void Put(std::string_view text) = 0;
};

// A sink that collects everything in a string (tests, building a text before it is shown).
class TStringSink : public TTextSink {
 public:
  void Put(std::string_view text) override { text_.append(text); }
  const std::string& Text() const { return text_; }
  void Clear() { text_.clear(); }

 private:
  std::string text_;
};

// A sink over an open C file; the first failed write is remembered as I/O code 101, with the
// system's reason.
class TFileSink : public TTextSink {
 public:
  explicit TFileSink(std::FILE* file) : file_(file) {}
  void Put(std::string_view text) override;
  // 0, or 101 (" Disk write error.") once a write failed.
  int IoResult() const { return io_result_; }
  // The errno value of the first failed write (0: none).
  int SystemError() const { return system_error_; }

 private:
  std::FILE* file_;
  int io_result_ = 0;
  int system_error_ = 0;
};

// `value` right-aligned in `width` characters (never cut).
std::string IntText(long long value, int width = 0);
// Appends IntText(value, width) to `out` without building a string (tree writers run it per node).
void AppendInt(std::string& out, long long value, int width = 0);
// `value` with `decimals` decimals, right-aligned in `width` characters.
std::string RealText(double value, int width, int decimals);
// `text` padded on the right with blanks to `width` characters (characters, not bytes, for UTF-8).
std::string PadRight(std::string_view text, int width);
// `text` padded on the left.
std::string PadLeft(std::string_view text, int width);
// Number of characters of a UTF-8 text (continuation bytes are not counted).
int CharCount(std::string_view text);
// The longest prefix of at most `maxBytes` bytes that does not end inside a UTF-8 sequence.
std::string_view Utf8Cut(std::string_view text, size_t maxBytes);
// The prefix of at most `maxChars` characters of a UTF-8 text (with the continuation bytes of its
// last character).
std::string_view CharPrefix(std::string_view text, int maxChars);

namespace text_sink_detail {
inline void Append(std::string& out, std::string_view s) { out.append(s); }
inline void Append(std::string& out, const char* s) { out.append(s); }
inline void Append(std::string& out, const std::string& s) { out.append(s); }
inline void Append(std::string& out, char c) { out.push_back(c); }
}  // namespace text_sink_detail

// The pieces (strings, characters; numbers through IntText/RealText) joined into one text. Also
// the way to join a literal and a temporary string: "(" + IntText(n) leaves g++ 12 at -O3 with a
// false -Wrestrict alarm in the library's insert.
template <typename... Parts>
std::string JoinText(const Parts&... parts) {
  std::string text;
  (text_sink_detail::Append(text, parts), ...);
  return text;
}

// One write statement: the pieces joined, handed to the sink as one text.
template <typename... Parts>
void Write(TTextSink& sink, const Parts&... parts) {
  sink.Put(JoinText(parts...));
}

// One write statement ending in a line end.
template <typename... Parts>
void WriteLn(TTextSink& sink, const Parts&... parts) {
  Write(sink, parts..., '\n');
}
