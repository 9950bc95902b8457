// The one error record of the program, `ErrorInfo`, and the numbered messages.
//
// A failing operation stores its code in its own object's error field and, when it ends, here,
// with the place in the input where it happened. The command that started it turns the code into
// a message (`ErrorMessage`) and reports it. Codes are the message numbers minus 500; every message
// begins with a blank. Codes 100..106 and any other value also arrive as file-operation results.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Codes used by name in the logic.
enum : int16_t {
  kErrNone = 0,
  kErrNoMemory = 1,
  kErrUnexpectedEof = 10,
  kErrSyntax = 11,
  kErrInvalidToken = 12,
  kErrNumericFormat = 13,
  kErrExpectingNumber = 14,
  kErrExpectingQuoted = 15,
  kErrUnknownCommand = 20,
  kErrUnknownBlock = 21,
  kErrExpectingSemicolon = 22,
  kErrExpectingEquals = 31,
  kErrLabelHashOverflow = 32,
  kErrDuplicateLabel = 33,
  kErrTreeStackOverflow = 40,
  kErrUnknownLabel = 46,
  kErrInvalidLeafNumber = 48,
  kErrExpectingBegin = 51,
  kErrOutOfRange = 52,
  kErrTooManyTrees = 56,
  kErrClusterOverflow = 60,
  kErrUnableToRoot = 61,
  kErrOutgroupPruned = 62,
  kErrOutgroupInvalid = 63,
  kErrUserInterrupt = 99,
  kErrDiskRead = 100,
  kErrDiskWrite = 101,
  kErrUndocumented = 150,  // a failure with no code of its own (a tree that could not be decoded)
};

struct TErrorInfo {
  int16_t Code = 0;
  int16_t Line = 0;
  int16_t Column = 0;
  int32_t TokenStart = 0;
  int32_t Position = 0;
  std::string Token;    // at most 80 bytes (cut at a UTF-8 character boundary)
  std::string Message;  // the last formatted message, at most 255 bytes
};

// The global record. Tests reset it with ResetErrorInfo.
TErrorInfo& ErrorInfo();

void ResetErrorInfo();
void SetErrorCode(int code);
// Code, offending token and input position (the tokenizer's counters).
void SetErrorPosition(int code, std::string_view token, int line, int column, int32_t tokenStart,
                      int32_t position);
bool HasError();
bool IsUserInterrupt();

// The message of ErrorInfo().Code with the token put literally in place of "%s"; kept in Message.
const std::string& ErrorMessage();
// The message text of a code as the string table holds it ("%s" not replaced), or nullptr.
const char* MessageTemplate(int code);
