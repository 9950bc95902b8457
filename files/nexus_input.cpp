/*
 * Delivers a text byte by byte from a sliding buffer, which is refilled from a file or holds a
 * whole in-memory text. Opening loads the first byte as the current one; later reads and
 * look-ahead both go through `ByteAt`, which calls `Ensure` to refill and settles lone carriage
 * returns. The counters move only when a byte is consumed, and the end of the text is sticky until
 * the next opening.
 */
#include "files/nexus_input.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

#include "output/error_info.h"

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

template <typename T>
T SaturatedAdd(T value, int delta) {
  // The sum is formed in 64 bits, so INT32_MAX plus 1 is clamped instead of overflowing.
  const long long sum = static_cast<long long>(value) + delta;
  return sum > std::numeric_limits<T>::max() ? std::numeric_limits<T>::max() : static_cast<T>(sum);
}

}  // namespace

bool RefuseNul(const TNexusInput& input) {
  if (!input.SawNul()) return true;
  // An error at the NUL's own offset or later gives way to the NUL error.
  if (HasError() && ErrorInfo().Position < input.NulPosition()) return true;
  SetErrorPosition(kErrNulByte, "", input.NulLine(), input.NulColumn(), input.NulPosition(), input.NulPosition());
  return false;
}

int CheckTextFile(const std::string& fileName) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(fileName, ec);
  if (ec || !std::filesystem::exists(status)) return kErrFileNotFound;
  return std::filesystem::is_regular_file(status) ? kErrNone : kErrNotRegularFile;
}

TNexusInput::TNexusInput() = default;

TNexusInput::TNexusInput(std::string_view text) : buffer_(text.begin(), text.end()), end_(text.size()) {
  failed_ = false;
  Start();
}

TNexusInput::TNexusInput(TNexusInput&&) noexcept = default;
TNexusInput& TNexusInput::operator=(TNexusInput&&) noexcept = default;
TNexusInput::~TNexusInput() = default;

bool TNexusInput::Open(const std::string& fileName) {
  Close();
  // The check comes before fopen, which could itself block on a FIFO.
  if (CheckTextFile(fileName) != kErrNone) return false;
  std::FILE* file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) return false;
  file_.reset(file);
  buffer_.resize(kBlockSize);
  failed_ = false;
  Start();
  return true;
}

void TNexusInput::Close() {
  file_.reset();
  buffer_.clear();
  buffer_.shrink_to_fit();
  next_ = end_ = 0;
  failed_ = true;
  current_ = 0;
  nul_seen_ = false;
}

// The first byte is read without moving `Position`, so that `Position` is the offset of
// `CurrentChar`; it is counted from column 0, so a text that begins with a line feed has its second
// line numbered 2.
void TNexusInput::Start() {
  line_ = 1;
  column_ = 0;
  token_start_ = 0;
  position_ = 0;
  const int b = ByteAt(0);
  if (b < 0) {
    failed_ = true;
    current_ = 0;
    column_ = 1;
    return;
  }
  // From here `next_` is at least 1 and the current byte stands at `next_ - 1`; an empty text
  // leaves it 0.
  ++next_;
  current_ = static_cast<uint8_t>(b);
  Count(current_);
  if (current_ == 0) NoteNul();
}

void TNexusInput::NoteNul() {
  if (nul_seen_) return;
  nul_seen_ = true;
  nul_line_ = line_;
  nul_column_ = column_;
  nul_position_ = position_;
}

// The current byte stays in the buffer, so that FromCurrent shows it after a refill too.
bool TNexusInput::Ensure(std::size_t count) {
  if (end_ - next_ >= count) return true;
  if (!file_) return false;
  // Moving the kept bytes to the front invalidates views from `Ahead` and `FromCurrent`. With
  // `next_` and `end_` both 65536, one byte is kept, `next_` becomes 1 and 65535 bytes are free.
  const std::size_t from = next_ > 0 ? next_ - 1 : 0;
  const std::size_t kept = end_ - from;
  std::memmove(buffer_.data(), buffer_.data() + from, kept);
  next_ -= from;
  end_ = kept;
  while (end_ - next_ < count) {
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_.get());
    if (got == 0) return false;
    end_ += got;
  }
  return true;
}

int TNexusInput::ByteAt(std::size_t index) {
  if (!Ensure(index + 1)) return -1;
  const auto b = static_cast<uint8_t>(buffer_[next_ + index]);
  // The second `Ensure` may shift the buffer, so the following byte is indexed through `next_`
  // afresh. A carriage return that ends the text also becomes a line feed.
  if (b == '\r' && (!Ensure(index + 2) || buffer_[next_ + index + 1] != '\n')) return '\n';
  return b;
}

void TNexusInput::Count(uint8_t c) {
  switch (c) {
    case '\n':
      line_ = SaturatedAdd(line_, 1);
      column_ = 0;
      break;
    case '\r':
      column_ = 0;
      break;
    case '\t':
      // Column 3 goes to 8, and column 8 to 16.
      column_ = SaturatedAdd(column_, 8 - column_ % 8);
      break;
    default:
      column_ = SaturatedAdd(column_, 1);
  }
}

uint8_t TNexusInput::ReadCharSlow() {
  const int b = failed_ ? -1 : ByteAt(0);
  if (b < 0) {
    failed_ = true;
    current_ = 0;
    return 0;
  }
  ++next_;
  current_ = static_cast<uint8_t>(b);
  position_ = SaturatedAdd(position_, 1);
  Count(current_);
  // Comes after the counters have moved, since `NoteNul` copies them. A NUL does not set
  // `failed_`, so reading can go on past it.
  if (current_ == 0) NoteNul();
  return current_;
}

void TNexusInput::Prefetch(std::size_t count) {
  if (failed_ || next_ == 0) return;
  // One byte of the buffer stays reserved for the current one; a larger request could never be
  // met.
  Ensure(std::min(count, buffer_.size() - 1));
}

uint8_t TNexusInput::Peek(int k) {
  if (failed_ || k < 1 || k > kMaxPeek) return 0;
  const int b = ByteAt(static_cast<std::size_t>(k - 1));
  return b < 0 ? 0 : static_cast<uint8_t>(b);
}

void TNexusInput::SkipLine() {
  while (current_ != '\n' && current_ != 0) ReadChar();
  // At a NUL or the end nothing more is read.
  if (current_ != 0) ReadChar();
}
