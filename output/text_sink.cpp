/*
 * Formats numbers and UTF-8 text for reports and writes finished pieces to an open C file. Text is
 * padded by CharCount, which skips continuation bytes, so columns line up for labels with accented
 * letters too. A failed write is remembered in the sink, not returned, so the caller has to ask
 * for it afterwards.
 */
#include "output/text_sink.h"

#include <cerrno>
#include <charconv>

#include <algorithm>

#include "output/error_info.h"

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string Blanks(int count) { return std::string(static_cast<size_t>(std::max(count, 0)), ' '); }

}  // namespace

void TFileSink::Put(std::string_view text) {
  if (text.empty()) return;
  // Later writes are still tried after a failure, but the code and errno of the first one stay.
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() && io_result_ == 0) {
    io_result_ = kErrDiskWrite;
    system_error_ = errno;
  }
}

std::string IntText(long long value, int width) {
  std::string text;
  AppendInt(text, value, width);
  return text;
}

void AppendInt(std::string& out, long long value, int width) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const int length = static_cast<int>(end - digits);
  if (width > length) out.append(static_cast<std::size_t>(width - length), ' ');
  out.append(digits, end);
}

std::string RealText(double value, int width, int decimals) {
  // The limit keeps the longest text, a sign, 309 digits, the point and 30 decimals, at 341
  // characters, within the buffer.
  decimals = std::clamp(decimals, 0, 30);
  char text[400];  // %f of the largest double has 309 digits before the point
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return PadLeft(text, width);
}

std::string PadRight(std::string_view text, int width) {
  std::string padded(text);
  padded += Blanks(width - CharCount(text));
  return padded;
}

std::string PadLeft(std::string_view text, int width) {
  std::string padded = Blanks(width - CharCount(text));
  padded += text;
  return padded;
}

int CharCount(std::string_view text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

std::string_view Utf8Cut(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // A sequence is at most 4 bytes; a longer run of continuation bytes is not UTF-8, so cut it anywhere.
  size_t cut = maxBytes;
  // text[cut] is the first byte left out; while it continues a character, the cut moves back. "aü"
  // has 3 bytes: with maxBytes 2 the cut moves to 1 and leaves "a".
  for (int back = 0; back < 3 && cut > 0 && IsContinuation(text[cut]); ++back) --cut;
  if (IsContinuation(text[cut])) cut = maxBytes;
  return text.substr(0, cut);
}

std::string_view CharPrefix(std::string_view text, int maxChars) {
  // No more bytes than characters allowed: nothing to count (most report lines are short).
  if (text.size() <= static_cast<size_t>(std::max(maxChars, 0))) return text;
  int chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // The count rises at the first byte of a character, so the cut falls where character maxChars
    // + 1 starts.
    if (!IsContinuation(text[i]) && chars++ == maxChars) return text.substr(0, i);
  }
  return text;
}
