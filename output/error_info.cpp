#include "output/error_info.h"

#include <utility>

#include "output/text_sink.h"

namespace {

constexpr size_t kMaxToken = 80;
constexpr size_t kMaxMessage = 255;
// The string table's buffer holds 128 characters with the terminator.
constexpr size_t kMaxTemplate = 127;

// Entry 500 + code of the string table.
constexpr std::pair<int, const char*> kMessages[] = {
    {0, " No error"},
    {1, " Insufficient free memory."},
    {10, " Unexpected end of file."},
    {11, " Syntax error."},
    {12, " Invalid token: %s."},
    {13, " Invalid numeric format: %s."},
    {14, " Expecting a number."},
    {15, " Expecting a token enclosed in single quotes (')."},
    {20, " Command %s is unrecognized."},
    {21, " Block %s is unrecognized."},
    {22, " Expecting a semicolon (;)."},
    {23, " Invalid file specification: %s."},
    {24, " Unrecognized file format: %s."},
    {25, " Missing label."},
    {26, " Not a NEXUS file."},
    {27, " Expecting a comma (,)."},
    {28, " Expecting a TREES block."},
    {29, " Expecting a PROFILE block."},
    {30, " File %s not found."},
    {31, " Expecting an equals (=)."},
    {32, " Label hashtable overflow."},
    {33, " Duplicate label: %s."},
    {34, " You cannot mix rooted and unrooted trees."},
    {35, " Invalid import file format (check that correct format has been chosen)."},
    {36, " Expecting tree name."},
    {37, " Undocumented import file error."},
    {38, " Translation table error."},
    {39, " %s command used incorrectly."},
    {40, " Tree stack overflow."},
    {41, " Unbalanced tree description."},
    {42, " Missing left parenthesis (()."},
    {43, " Tree stack not empty."},
    {46, " Unknown label: %s."},
    {47, " Extra pair of parentheses (())."},
    {48, " %s is not a valid leaf number."},
    {50, " Tree buffer is full."},
    {51, " Expecting BEGIN command."},
    {52, " Number is out of range."},
    {53, " Too many DISTRIBUTION blocks."},
    {54, " Expecting a title string."},
    {55, " Translation table error."},
    {56, " Too many trees (limit is 16384)."},
    {60, " Cluster hashtable overflow."},
    {61, " Unable to root trees using this outgroup."},
    {62, " Outgroup has been pruned and is no longer valid."},
    {63, " Current outgroup is now invalid."},
    {64, " Unable to compare these two profiles."},
    {70, " Expecting a TAXA block."},
    {71, " NTAX specifies fewer labels than TAXLABELS command."},
    {72, " NTAX specifies more labels than TAXLABELS command."},
    {73, " Tree description must contain all the leaves."},
    {74, " %s command is used twice."},
    {75, " MODEL %s is unrecognized."},
    {76, " You must specify a seed greater than 0 and less than 2147483647."},
    {77, " NTREES value must be between 1-10000."},
    {78, " NTAX value must be between 3-100."},
    {79, " NTAX value must be between 4-100."},
    {80, " Expecting a MODEL subcomand."},
    {81, " Expecting a NTREES subcommand."},
    {82, " Expecting a NTAXA subcommand."},
    {83, " NCHAR specifies too many characters."},
    {84, " Expecting a symbol."},
    {85, " Trees being reconciled must have at least 3 leaves in common."},
    {86, " Expecting a colon (:)."},
    {87, " Associate range is missing."},
    {99, " User interupted."},
    {100, " Disk read error."},
    {101, " Disk write error."},
    {102, " File %s not assigned."},
    {103, " File %s not open."},
    {104, " File %s not open for input."},
    {105, " File %s not open for output."},
    {106, " Invalid numeric format."},
    {150, " Undocumented error."},
};

}  // namespace

TErrorInfo& ErrorInfo() {
  static TErrorInfo info;
  return info;
}

void ResetErrorInfo() {
  ErrorInfo().Code = kErrNone;
  ErrorInfo().Token.clear();
}

void SetErrorCode(int code) { ErrorInfo().Code = static_cast<int16_t>(code); }

void SetErrorPosition(int code, std::string_view token, int line, int column, int32_t tokenStart,
                      int32_t position) {
  TErrorInfo& info = ErrorInfo();
  info.Code = static_cast<int16_t>(code);
  info.Token = Utf8Cut(token, kMaxToken);
  info.Line = static_cast<int16_t>(line);
  info.Column = static_cast<int16_t>(column);
  info.TokenStart = tokenStart;
  info.Position = position;
}

bool HasError() { return ErrorInfo().Code != kErrNone; }

bool IsUserInterrupt() { return ErrorInfo().Code == kErrUserInterrupt; }

const char* MessageTemplate(int code) {
  for (const auto& [number, text] : kMessages) {
    if (number == code) return text;
  }
  return nullptr;
}

const std::string& ErrorMessage() {
  TErrorInfo& info = ErrorInfo();
  const char* loaded = MessageTemplate(info.Code);
  if (loaded == nullptr) {
    info.Message = "Undocumented error.";
    return info.Message;
  }
  // The token is put in as text; it is never read as a format, whatever it holds.
  std::string_view text = Utf8Cut(loaded, kMaxTemplate);
  std::string message;
  if (size_t slot = text.find("%s"); slot != std::string_view::npos) {
    message.append(text.substr(0, slot));
    message.append(info.Token);
    message.append(text.substr(slot + 2));
  } else {
    message.assign(text);
  }
  info.Message = Utf8Cut(message, kMaxMessage);
  return info.Message;
}
