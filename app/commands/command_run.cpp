#include "app/commands/command_run.h"

#include <new>

#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/progress.h"
#include "output/text_sink.h"

namespace {

// The upper case of one code point of the scripts names are written in here: Latin (with Latin-1
// and Latin Extended-A), Greek and Cyrillic. Others stay as they are.
char32_t UpperCodePoint(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F))
    return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c == 0x3C2) return 0x3A3;  // final sigma
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  // Latin Extended-A pairs its letters upper, lower; the run 0x139..0x148 and 0x179..0x17E the
  // other way round, and 0x138 and 0x149 have no upper case.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c & 1) != 0 ? c - 1 : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) == 0 ? c - 1 : c;
  return c;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

TCommandRun::TCommandRun(TSession& session) : session_(session), busy_(session) { ResetErrorInfo(); }

TCommandRun::~TCommandRun() { CloseProgress(); }

std::string UpperCase(std::string_view text) {
  std::string upper;
  upper.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Only one- and two-byte characters have an upper case here; anything else, a broken sequence
    // among it, is copied byte by byte.
    if (lead < 0x80) {
      AppendUtf8(upper, UpperCodePoint(lead));
      ++i;
    } else if ((lead & 0xE0) == 0xC0 && i + 1 < text.size() &&
               (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      const char32_t c =
          (static_cast<char32_t>(lead & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      AppendUtf8(upper, c < 0x80 ? c : UpperCodePoint(c));
      i += 2;
    } else {
      upper.push_back(text[i]);
      ++i;
    }
  }
  return upper;
}

void TCommandRun::Echo(std::string_view command) {
  TTextSink& out = Output();
  WriteLn(out);
  WriteLn(out, command);
  WriteLn(out);
}

void TCommandRun::EchoWithFile(std::string_view command, std::string_view fileName) {
  TTextSink& out = Output();
  WriteLn(out);
  WriteLn(out, command, UpperCase(fileName));
  WriteLn(out);
}

void TCommandRun::StartTiming() { DisplayBuffer().StartTiming(); }

void TCommandRun::OpenProgress(TProgressDialog dialog) {
  CloseProgress();
  TFrontEnd* frontEnd = session_.FrontEnd();
  display_ = frontEnd != nullptr ? frontEnd->OpenProgress(dialog) : nullptr;
  SetCurrentProgress(display_);
}

void TCommandRun::CloseProgress() {
  if (CurrentProgress() == display_) SetCurrentProgress(nullptr);
  if (display_ != nullptr) session_.FrontEnd()->CloseProgress(*display_);
  display_ = nullptr;
}

bool TCommandRun::Compute(const std::function<void()>& computation) {
  try {
    computation();
  } catch (const std::bad_alloc&) {
    SetErrorCode(kErrNoMemory);
  }
  return Ok();
}

bool TCommandRun::Compute(const std::function<bool()>& computation, int16_t fallbackCode) {
  return Compute([&] {
    if (!computation() && !HasError()) SetErrorCode(fallbackCode);
  });
}

void TCommandRun::Fail(int16_t code, std::optional<std::string> message) {
  SetErrorCode(code);
  message_ = std::move(message);
}

bool TCommandRun::Ok() const { return !HasError(); }

TCommandResult TCommandRun::Result() const {
  const TErrorInfo& info = ErrorInfo();
  TCommandResult result;
  if (info.Code == kErrNone) return result;
  result.Outcome = TOutcome::Failed;
  result.Code = info.Code;
  result.Message = message_.value_or(ErrorMessage());
  result.Line = info.Line;
  result.Column = info.Column;
  result.SystemError = info.SystemError;
  return result;
}

void TCommandRun::Verdict(const TCommandResult& result) {
  if (display_ != nullptr) {
    if (result.Ok()) {
      display_->FinishSuccessful();
    } else if (result.UserTerminated()) {
      display_->FinishTerminated();
    }
  }
  CloseProgress();
}

void TCommandRun::Succeed(TCommandResult& result, const std::function<void()>& onSuccess) {
  if (!onSuccess) return;
  ResetErrorInfo();
  if (Compute(onSuccess)) return;
  result = Result();
  WriteLn(Output(), result.Message);
}

TCommandResult TCommandRun::End(TEnding ending, const std::function<void()>& onSuccess) {
  TCommandResult result = Result();
  switch (ending) {
    case TEnding::Verdict:
    case TEnding::VerdictSpacedError:
      if (result.UserTerminated()) {
        WriteLn(Output(), "***User terminated***");
      } else if (!result.Ok()) {
        WriteLn(Output(), result.Message);
      }
      if (!result.Ok() && ending == TEnding::VerdictSpacedError) WriteLn(Output());
      Verdict(result);
      if (result.Ok()) Succeed(result, onSuccess);
      DisplayBuffer().ReportTimeUsed();
      break;
    case TEnding::TimeThenVerdict:
      if (!result.Ok()) WriteLn(Output(), result.Message);
      DisplayBuffer().ReportTimeUsed();
      Verdict(result);
      if (result.Ok()) Succeed(result, onSuccess);
      break;
    case TEnding::MessageThenTime:
      if (!result.Ok()) WriteLn(Output(), result.Message);
      CloseProgress();
      if (result.Ok()) Succeed(result, onSuccess);
      DisplayBuffer().ReportTimeUsed();
      break;
    case TEnding::WithoutTime:
      if (result.UserTerminated()) {
        WriteLn(Output(), "***User terminated***");
      } else if (!result.Ok()) {
        WriteLn(Output(), result.Message);
      }
      CloseProgress();
      if (result.Ok()) Succeed(result, onSuccess);
      break;
    case TEnding::ResultOnly:
      CloseProgress();
      if (result.Ok()) Succeed(result, onSuccess);
      break;
  }
  ResetErrorInfo();
  return result;
}
