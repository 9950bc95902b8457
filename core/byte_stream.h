// Little-endian byte streams for the object-stream forms of the tree core's records.
//
// The reader never reads past its data: a read beyond the end (or after a failure) returns zeros
// and leaves `Ok()` false, so loaders can check once at the end and never trust a length they read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TByteWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v);
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void U32(uint32_t v);
  void Bytes(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
  // The stream's string form: a length byte and at most 255 bytes.
  void String(std::string_view text);
  const std::vector<uint8_t>& Data() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class TByteReader {
 public:
  explicit TByteReader(std::span<const uint8_t> data) : data_(data) {}
  uint8_t U8();
  uint16_t U16();
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32();
  // Copies `out.size()` bytes, or fails.
  bool Bytes(std::span<uint8_t> out);
  std::string String();
  bool Ok() const { return ok_; }
  void Fail() { ok_ = false; }
  std::size_t Remaining() const { return ok_ ? data_.size() - pos_ : 0; }

 private:
  bool Take(std::size_t n);
  std::span<const uint8_t> data_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};
