#include "output/display_buffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "output/error_info.h"
#include "output/safe_file.h"

namespace {

constexpr size_t kMaxTitle = 128;

// Cuts a text into the pieces the sink's 255-character device buffer passes on, never inside a
// UTF-8 character.
template <typename Action>
void ForEachDevicePiece(std::string_view text, Action action) {
  while (!text.empty()) {
    const std::string_view piece = CharPrefix(text, kMaxPiece);
    action(piece);
    text.remove_prefix(piece.size());
  }
}

// One line of a statement (without its line end) as rows of at most kMaxLine characters, each
// but the last ended by a line end; a line of kMaxLine characters or more that is the statement's
// last ends its row as well, as the device always ended a full piece.
void AppendRows(std::string& rows, std::string_view line, bool last) {
  bool full = false;
  // A line of fewer bytes than kMaxLine cannot hold kMaxLine characters.
  while (line.size() >= static_cast<size_t>(kMaxLine) && CharCount(line) >= kMaxLine) {
    const std::string_view row = CharPrefix(line, kMaxLine);
    rows += row;
    line.remove_prefix(row.size());
    full = line.empty();
    if (!full) rows += '\n';
  }
  rows += line;
  if (!last || full) rows += '\n';
}

// The statement as the ring takes it: every row of kMaxLine characters ends there, and what is
// left of a longer line goes on on the next row.
std::string Rows(std::string_view text) {
  std::string rows;
  rows.reserve(text.size() + text.size() / kMaxLine + 1);
  while (!text.empty()) {
    const size_t feed = text.find('\n');
    const bool last = feed == std::string_view::npos;
    AppendRows(rows, text.substr(0, feed), last);
    text.remove_prefix(last ? text.size() : feed + 1);
  }
  return rows;
}

class TDisplaySink : public TTextSink {
 public:
  void Put(std::string_view text) override { DisplayBuffer().Append(text); }
};

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool WriteAll(std::FILE* file, std::string_view text) {
  return text.empty() || std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

// A report is lines of a few dozen bytes, so a search for each line feed beats a byte-by-byte count.
int CountLineFeeds(const char* text, std::size_t size) {
  int count = 0;
  const char* const end = text + size;
  while (const void* found = std::memchr(text, '\n', static_cast<std::size_t>(end - text))) {
    ++count;
    text = static_cast<const char*>(found) + 1;
  }
  return count;
}

}  // namespace

TDisplayBuffer::TDisplayBuffer() : ring_(kRingSize, ' ') {}

TDisplayBuffer::~TDisplayBuffer() { CloseEcho(); }

void TDisplayBuffer::Init(std::string_view title) {
  CloseEcho();
  echo_name_.clear();
  title_ = Utf8Cut(title, kMaxTitle);
  write_pos_ = start_pos_ = end_pos_ = 0;
  wrapped_ = false;
  modified_ = false;
  start_time_ = {};
  elapsed_hours_ = elapsed_minutes_ = elapsed_seconds_ = 0;
  Append(title_ + '\n');
  Append(DateTimeLine() + '\n');
}

void TDisplayBuffer::Append(std::string_view text) {
  const auto append = [this](std::string_view piece) { AppendPiece(piece); };
  // Most statements are short lines, which no row limit can touch.
  if (text.size() < static_cast<size_t>(kMaxLine)) {
    ForEachDevicePiece(text, append);
  } else {
    ForEachDevicePiece(Rows(text), append);
  }
}

void TDisplayBuffer::AppendPiece(std::string_view piece) {
  modified_ = true;
  if (echo_on_) EchoText(piece);
  PutRing(piece);
  if (listener_) listener_(piece);
}

// A failing echo file must not cost the report: the text stays in the ring and echo goes off.
// A piece the disk took only in part is cut off again once the file is closed (closing may still
// write some of it), so the file ends with the last piece that was written whole. Every piece is
// flushed, so the file's size before it is the size on disk.
void TDisplayBuffer::EchoText(std::string_view text) {
  struct stat before {};
  const bool sized = ::fstat(::fileno(echo_file_), &before) == 0;
  const bool written = WriteAll(echo_file_, text) && std::fflush(echo_file_) == 0;
  if (written) return;
  const int reason = errno;
  CloseEcho();
  if (sized) (void)::truncate(echo_name_.c_str(), before.st_size);
  SetErrorCode(kErrDiskWrite);
  ErrorInfo().SystemError = reason;
}

// Assumes a device piece (at most 255 characters, so far fewer bytes than the ring holds), so that
// it wraps at most once.
void TDisplayBuffer::PutRing(std::string_view text) {
  const int n = static_cast<int>(text.size());
  if (ByteCount() + n > kCapacity) wrapped_ = true;
  const int first = std::min(n, kRingSize - end_pos_);
  std::copy_n(text.data(), first, ring_.data() + end_pos_);
  std::copy_n(text.data() + first, n - first, ring_.data());
  end_pos_ = static_cast<int16_t>((end_pos_ + n) % kRingSize);
  write_pos_ = end_pos_;
  if (!wrapped_) return;
  // One position stays free, so that a full ring and an empty one differ. The oldest text starts
  // with a whole character: what is left of one whose first bytes were overwritten is dropped (at
  // most the three continuation bytes a character has).
  int start = (end_pos_ + 1) % kRingSize;
  for (int back = 0; back < 3 && start != end_pos_ && IsContinuationByte(ring_[static_cast<size_t>(start)]);
       ++back) {
    start = (start + 1) % kRingSize;
  }
  start_pos_ = static_cast<int16_t>(start);
}

// Counted when asked: a long report passes a million lines through the ring, and counting them
// on the way would read every byte twice more.
int16_t TDisplayBuffer::LineCount() const {
  return static_cast<int16_t>(CountLineFeeds(start_pos_, ByteCount()));
}

int TDisplayBuffer::CountLineFeeds(int from, int count) const {
  const int first = std::min(count, kRingSize - from);
  return ::CountLineFeeds(ring_.data() + from, static_cast<std::size_t>(first)) +
         ::CountLineFeeds(ring_.data(), static_cast<std::size_t>(count - first));
}

void TDisplayBuffer::Clear() {
  write_pos_ = start_pos_ = end_pos_ = 0;
  wrapped_ = false;
  Append("TREVISK for Windows\n");
  Append(DateTimeLine() + '\n');
}

int16_t TDisplayBuffer::ByteCount() const {
  return static_cast<int16_t>((end_pos_ - start_pos_ + kRingSize) % kRingSize);
}

std::string_view TDisplayBuffer::FirstRun() const {
  const int length = std::min<int>(ByteCount(), kRingSize - start_pos_);
  return std::string_view(ring_).substr(start_pos_, length);
}

std::string_view TDisplayBuffer::SecondRun() const {
  return std::string_view(ring_).substr(0, ByteCount() - FirstRun().size());
}

void TDisplayBuffer::ForEachLine(int from, int to,
                                 const std::function<void(int line, std::string_view piece)>& action) const {
  int line = 0;
  for (std::string_view run : {FirstRun(), SecondRun()}) {
    while (!run.empty() && line <= to) {
      const size_t feed = run.find('\n');
      const size_t length = feed == std::string_view::npos ? run.size() : feed + 1;
      if (line >= from) action(line, run.substr(0, length));
      run.remove_prefix(length);
      if (feed != std::string_view::npos) ++line;
    }
  }
}

std::string TDisplayBuffer::Text() const {
  std::string text(FirstRun());
  text += SecondRun();
  return text;
}

int TDisplayBuffer::SaveTo(std::FILE* file) const {
  bool written = true;
  ForEachLine(0, LineCount(),
              [&](int, std::string_view piece) { written = written && WriteAll(file, piece); });
  return written && std::fflush(file) == 0 ? 0 : kErrDiskWrite;
}

int TDisplayBuffer::SaveToFile(const std::string& name) const {
  TSafeFile file(name);
  if (file.Open() != 0) return kErrDiskWrite;
  ForEachLine(0, LineCount(), [&](int, std::string_view piece) { file.Sink().Put(piece); });
  return file.Commit() == 0 ? 0 : kErrDiskWrite;
}

void TDisplayBuffer::OpenEchoFile(const std::string& name, bool replace) {
  CloseEcho();
  echo_name_ = name;
  std::FILE* file = std::fopen(name.c_str(), replace ? "w" : "a");
  if (file == nullptr || std::fclose(file) != 0) {
    SetErrorCode(kErrDiskWrite);
    ErrorInfo().SystemError = errno;
  }
}

void TDisplayBuffer::SetEcho(bool on) {
  if (!on) {
    CloseEcho();
    return;
  }
  if (echo_on_) return;
  echo_file_ = echo_name_.empty() ? nullptr : std::fopen(echo_name_.c_str(), "a");
  if (echo_file_ == nullptr) {
    SetErrorCode(kErrDiskWrite);
    ErrorInfo().SystemError = echo_name_.empty() ? 0 : errno;
    return;
  }
  echo_on_ = true;
}

void TDisplayBuffer::CloseEcho() {
  if (echo_file_ != nullptr && std::fclose(echo_file_) != 0) {
    SetErrorCode(kErrDiskWrite);
    ErrorInfo().SystemError = errno;
  }
  echo_file_ = nullptr;
  echo_on_ = false;
}

void TDisplayBuffer::StartTiming() { start_time_ = ClockNow(); }

void TDisplayBuffer::ReportTimeUsed() {
  const int32_t seconds = SecondsBetween(start_time_, ClockNow());
  elapsed_hours_ = static_cast<int16_t>(std::min<int32_t>(seconds / 3600, INT16_MAX));
  elapsed_minutes_ = static_cast<int16_t>(seconds % 3600 / 60);
  elapsed_seconds_ = static_cast<int16_t>(seconds % 60);
  Append("\n");
  Append("Time used: " + ElapsedText() + '\n');
  Append("\n");
}

std::string TDisplayBuffer::ElapsedText() const {
  return ::ElapsedText(elapsed_hours_, elapsed_minutes_, elapsed_seconds_);
}

TDisplayBuffer& DisplayBuffer() {
  static TDisplayBuffer* const buffer = [] {
    static TDisplayBuffer instance;
    instance.Init("TREVISK 2.0");
    return &instance;
  }();
  return *buffer;
}

TTextSink& Output() {
  static TDisplaySink sink;
  return sink;
}
