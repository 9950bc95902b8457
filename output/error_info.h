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

// Every code of the message table, by name; the logic never writes a code as a number.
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
  kErrInvalidFileName = 23,
  kErrUnknownFileFormat = 24,
  kErrMissingLabel = 25,
  kErrNotNexus = 26,
  kErrExpectingComma = 27,
  kErrExpectingTrees = 28,
  kErrExpectingProfile = 29,
  kErrFileNotFound = 30,
  kErrExpectingEquals = 31,
  kErrLabelHashOverflow = 32,
  kErrDuplicateLabel = 33,
  kErrMixedRooting = 34,
  kErrImportFormat = 35,
  kErrExpectingTreeName = 36,
  kErrImportPreamble = 37,
  kErrTranslation = 38,
  kErrCommandMisused = 39,
  kErrTreeStackOverflow = 40,
  kErrUnbalancedTree = 41,
  kErrMissingLeftParenthesis = 42,
  kErrTreeStackNotEmpty = 43,
  kErrUnknownLabel = 46,
  kErrExtraParentheses = 47,
  kErrInvalidLeafNumber = 48,
  kErrTreeBufferFull = 50,
  kErrExpectingBegin = 51,
  kErrOutOfRange = 52,
  kErrTooManyDistributions = 53,
  kErrExpectingTitle = 54,
  kErrImportTranslation = 55,
  kErrTooManyTrees = 56,
  kErrClusterOverflow = 60,
  kErrUnableToRoot = 61,
  kErrOutgroupPruned = 62,
  kErrOutgroupInvalid = 63,
  kErrProfilesIncomparable = 64,
  kErrExpectingTaxa = 70,
  kErrFewerLabelsThanNTax = 71,
  kErrMoreLabelsThanNTax = 72,
  kErrMissingLeaves = 73,
  kErrUsedTwice = 74,
  kErrUnknownModel = 75,
  kErrSeedRange = 76,
  kErrTreeTotalRange = 77,
  kErrRootedLeafRange = 78,
  kErrUnrootedLeafRange = 79,
  kErrNoModel = 80,
  kErrNoTreeTotal = 81,
  kErrNoLeafTotal = 82,
  kErrTooManyCharacters = 83,
  kErrExpectingSymbol = 84,
  kErrTooFewHosts = 85,
  kErrExpectingColon = 86,
  kErrMissingRange = 87,
  kErrUserInterrupt = 99,
  kErrDiskRead = 100,
  kErrDiskWrite = 101,
  kErrFileNotAssigned = 102,
  kErrFileNotOpen = 103,
  kErrFileNotOpenForInput = 104,
  kErrFileNotOpenForOutput = 105,
  kErrInvalidNumber = 106,
  kErrUndocumented = 150,
  // Refusals of today's tree files, after the table of old.
  kErrNulByte = 151,
  kErrNotRegularFile = 152,
  kErrSecondTaxa = 153,
  kErrTooManyLeaves = 154,
  kErrTooManyTaxa = 155,
  kErrNoTreesBlock = 156,
};

struct TErrorInfo {
  int16_t Code = 0;
  int32_t Line = 0;  // 32 bits: files of more than 32 767 lines are read
  int32_t Column = 0;
  int32_t TokenStart = 0;
  int32_t Position = 0;
  std::string Token;    // at most 80 bytes (cut at a UTF-8 character boundary)
  std::string Message;  // the last formatted message, at most 255 bytes
  // The system's reason for an I/O error (an errno value), for the batch front end; 0 when none.
  int SystemError = 0;
};

// The global record. Tests reset it with ResetErrorInfo.
TErrorInfo& ErrorInfo();

void ResetErrorInfo();
void SetErrorCode(int code);
// Code, offending token and input position (the tokenizer's counters).
void SetErrorPosition(int code, std::string_view token, int32_t line, int32_t column, int32_t tokenStart,
                      int32_t position);
bool HasError();
bool IsUserInterrupt();

// The message of ErrorInfo().Code with the token put literally in place of "%s"; kept in Message.
const std::string& ErrorMessage();
// The message text of a code as the string table holds it ("%s" not replaced), or nullptr.
const char* MessageTemplate(int code);
