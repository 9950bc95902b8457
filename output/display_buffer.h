// The display buffer: the log every command reports to.
//
// Reports are written through the sink `Output()` one write statement at a time; each statement's
// text arrives as pieces of at most 255 characters, and each piece is appended to a ring of 32 766
// bytes of UTF-8 text. The oldest text is overwritten first, whole characters at a time, so a
// report is never refused for lack of room. The text can also be echoed to a file as it arrives.
//
// When the echo file fails, the text still goes into the ring (it is never lost), echo is switched
// off and the I/O result is left in ErrorInfo for the command to report.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "output/clock.h"
#include "output/text_sink.h"

class TDisplayBuffer {
 public:
  static constexpr int kRingSize = 32767;  // positions 0..32766
  static constexpr int kCapacity = 32766;  // characters (bytes) held at most

  TDisplayBuffer();
  ~TDisplayBuffer();
  TDisplayBuffer(const TDisplayBuffer&) = delete;
  TDisplayBuffer& operator=(const TDisplayBuffer&) = delete;

  // Empties everything (echo off, no echo file chosen), sets the title (cut to 128 bytes) and writes
  // the title line and the date and time line.
  void Init(std::string_view title);
  // Appends one write statement's text (the sink's device routine), in the pieces of at most 255
  // characters the sink makes of it. A row that reaches 252 characters is ended there, and the
  // rest of its line goes on on the next row: no character is lost.
  void Append(std::string_view text);
  // Empties the ring and writes "TREVISK for Windows" and the date and time line.
  void Clear();

  // Bytes held: 32 766 once the ring has wrapped, less the bytes of a character cut in two there.
  int16_t ByteCount() const;
  int16_t LineCount() const;
  bool Modified() const { return modified_; }
  void SetModified(bool on) { modified_ = on; }
  bool Wrapped() const { return wrapped_; }
  const std::string& Title() const { return title_; }
  bool EchoOn() const { return echo_on_; }
  int16_t StartPos() const { return start_pos_; }
  int16_t EndPos() const { return end_pos_; }

  // Lines `from`..`to` (0-based, oldest first), each up to and including its line feed; a line that
  // crosses the end of the ring is handed on in two pieces with the same line number. Once the ring
  // has wrapped, line 0 is what is left of a partly overwritten line. Text after the last line feed
  // is line LineCount().
  void ForEachLine(int from, int to,
                   const std::function<void(int line, std::string_view piece)>& action) const;
  // The whole text, oldest first.
  std::string Text() const;
  // Writes every line, oldest first; the result is 0 or an I/O code (100/101). The caller reports it.
  int SaveTo(std::FILE* file) const;
  // Saves to a file by name, replacing it only once the new file is complete; 0 or an I/O code.
  int SaveToFile(const std::string& name) const;

  // Closes an open echo file (echo is then off) and chooses `name`; `replace` creates or truncates
  // the file, otherwise it must open for appending; either way it is closed again until SetEcho.
  // A failure leaves code 101 in ErrorInfo.
  void OpenEchoFile(const std::string& name, bool replace);
  const std::string& EchoFileName() const { return echo_name_; }
  // On opens the echo file for appending, off closes it; a failure leaves echo off, code in ErrorInfo.
  void SetEcho(bool on);
  void CloseEcho();

  void StartTiming();
  // Computes the elapsed time and writes a blank line, "Time used: " + ElapsedText, a blank line.
  void ReportTimeUsed();
  std::string ElapsedText() const;
  const TClockTime& StartTime() const { return start_time_; }

  // Called with every piece as it enters the ring (after any cut), so that a front end can show the
  // text as it is written; an empty function detaches it. Kept across Init and Clear.
  void SetListener(std::function<void(std::string_view piece)> listener) { listener_ = std::move(listener); }

 private:
  void AppendPiece(std::string_view piece);
  void PutRing(std::string_view text);
  void EchoText(std::string_view text);
  // Line feeds in `count` bytes of the ring from position `from` on (wrapping at its end).
  int CountLineFeeds(int from, int count) const;
  // The text oldest first, as at most two runs of the ring.
  std::string_view FirstRun() const;
  std::string_view SecondRun() const;

  std::string title_;
  bool echo_on_ = false;
  std::string ring_;  // kRingSize bytes
  TClockTime start_time_{};
  int16_t elapsed_hours_ = 0, elapsed_minutes_ = 0, elapsed_seconds_ = 0;
  bool modified_ = false;
  int16_t write_pos_ = 0, start_pos_ = 0, end_pos_ = 0;
  std::FILE* echo_file_ = nullptr;
  std::string echo_name_;
  bool wrapped_ = false;
  std::function<void(std::string_view)> listener_;
};

// The global display buffer (title "TREVISK 2.0" until Init is called with another).
TDisplayBuffer& DisplayBuffer();
// The text sink whose device is the display buffer.
TTextSink& Output();
