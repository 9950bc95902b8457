/*
 * Integers and strings are written through U8, low part first, and every read passes Take, which
 * checks the length before pos_ moves. A failure sticks in ok_, so later reads fail too.
 */
#include "core/byte_stream.h"

#include <algorithm>

void TByteWriter::U16(uint16_t v) {
  U8(static_cast<uint8_t>(v & 0xff));
  U8(static_cast<uint8_t>(v >> 8));
}

void TByteWriter::U32(uint32_t v) {
  U16(static_cast<uint16_t>(v & 0xffff));
  U16(static_cast<uint16_t>(v >> 16));
}

void TByteWriter::String(std::string_view text) {
  // The cap keeps the length within its one byte: a 300-byte text is stored as 255 and its first
  // 255 bytes.
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  U8(static_cast<uint8_t>(n));
  for (std::size_t i = 0; i < n; ++i) U8(static_cast<uint8_t>(text[i]));
}

bool TByteReader::Take(std::size_t n) {
  // pos_ never exceeds the size, so this subtraction cannot wrap, while pos_ + n could.
  if (!ok_ || data_.size() - pos_ < n) {
    ok_ = false;
    return false;
  }
  return true;
}

uint8_t TByteReader::U8() {
  if (!Take(1)) return 0;
  return data_[pos_++];
}

uint16_t TByteReader::U16() {
  if (!Take(2)) return 0;
  const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

uint32_t TByteReader::U32() {
  const uint32_t lo = U16();
  const uint32_t hi = U16();
  // With three bytes left the low half has been read and pos_ moved; ok_ turns that partial value
  // into 0.
  return ok_ ? lo | (hi << 16) : 0;
}

bool TByteReader::Bytes(std::span<uint8_t> out) {
  if (!Take(out.size())) return false;
  std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(pos_), out.size(), out.begin());
  pos_ += out.size();
  return true;
}

std::string TByteReader::String() {
  const uint8_t n = U8();
  if (!Take(n)) return {};
  std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
  pos_ += n;
  return s;
}
