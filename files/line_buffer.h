// A line of at most 255 bytes with a length: the tokenizer's token buffer and the builder of
// report rows. Clearing fills it with blanks; it is full at 254 bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>

class TLineBuffer {
 public:
  static constexpr int kSize = 255;
  static constexpr int kFull = 254;

  TLineBuffer() { Clear(); }
  void Clear() {
    chars_.fill(' ');
    length_ = 0;
  }
  // Length 0 without the blank fill, for a buffer whose bytes past its length are never read
  // (the tokenizer's token, emptied once per token).
  void Empty() { length_ = 0; }
  // Stores the byte at the current length; a full 255-byte buffer ignores further bytes.
  void Append(char c) {
    if (length_ < kSize) chars_[length_++] = c;
  }
  void Append(std::string_view text) {
    const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(kSize - length_));
    std::memcpy(chars_.data() + length_, text.data(), n);
    length_ = static_cast<uint8_t>(length_ + n);
  }
  bool IsFull() const { return length_ >= kFull; }
  int Length() const { return length_; }
  void SetLength(int length) { length_ = static_cast<uint8_t>(length < 0 ? 0 : length > kSize ? kSize : length); }
  char operator[](int i) const { return chars_[i]; }
  char& operator[](int i) { return chars_[i]; }
  std::string_view View() const { return std::string_view(chars_.data(), length_); }
  std::string Text() const { return std::string(View()); }
  // The text with a line end appended (output comments).
  std::string TextWithLineEnd() const { return Text() + '\n'; }

 private:
  std::array<char, kSize> chars_;
  uint8_t length_ = 0;
};
