/*
 * Holds the one global error record and turns its code into readable text. Failing operations
 * store a number through the setters, with or without the offending token and its place in the
 * input. The text is built when ErrorMessage is called, from the code and token the record holds
 * at that moment, so the setters have to run first. A new error overwrites the previous one, as
 * there is no list of errors. The record has no lock, so it must not be used from several threads
 * at once.
 */
#include "output/error_info.h"

#include <utility>

#include "output/text_sink.h"

namespace {

// Both limits are counted in bytes, so a token of accented letters keeps fewer than 80 characters.
constexpr size_t kMaxToken = 80;
// A template of at most 127 bytes, with its "%s" replaced by a token of at most 80, gives 127 - 2
// + 80 = 205 bytes. This limit therefore matters only when a caller has put a longer Token
// straight into the record.
constexpr size_t kMaxMessage = 255;
// The string table's buffer holds 128 characters with the terminator.
constexpr size_t kMaxTemplate = 127;

// Entry 500 + code of the string table.
constexpr std::pair<int, const char*> kMessages[] = {
    {kErrNone, " No error"},
    {kErrNoMemory, " Insufficient free memory."},
    {kErrUnexpectedEof, " Unexpected end of file."},
    {kErrSyntax, " Syntax error."},
    {kErrInvalidToken, " Invalid token: %s."},
    {kErrNumericFormat, " Invalid numeric format: %s."},
    {kErrExpectingNumber, " Expecting a number."},
    {kErrExpectingQuoted, " Expecting a token enclosed in single quotes (')."},
    {kErrUnknownCommand, " Command %s is unrecognized."},
    {kErrUnknownBlock, " Block %s is unrecognized."},
    {kErrExpectingSemicolon, " Expecting a semicolon (;)."},
    {kErrInvalidFileName, " Invalid file specification: %s."},
    {kErrUnknownFileFormat, " Unrecognized file format: %s."},
    {kErrMissingLabel, " Missing label."},
    {kErrNotNexus, " Not a NEXUS file."},
    {kErrExpectingComma, " Expecting a comma (,)."},
    {kErrExpectingTrees, " Expecting a TREES block."},
    {kErrExpectingProfile, " Expecting a PROFILE block."},
    {kErrFileNotFound, " File %s not found."},
    {kErrExpectingEquals, " Expecting an equals (=)."},
    {kErrLabelHashOverflow, " Label hashtable overflow."},
    {kErrDuplicateLabel, " Duplicate label: %s."},
    {kErrMixedRooting, " You cannot mix rooted and unrooted trees."},
    {kErrImportFormat, " Invalid import file format (check that correct format has been chosen)."},
    {kErrExpectingTreeName, " Expecting tree name."},
    {kErrImportPreamble, " Undocumented import file error."},
    {kErrTranslation, " Translation table error."},
    {kErrCommandMisused, " %s command used incorrectly."},
    {kErrTreeStackOverflow, " Tree stack overflow."},
    {kErrUnbalancedTree, " Unbalanced tree description."},
    {kErrMissingLeftParenthesis, " Missing left parenthesis (()."},
    {kErrTreeStackNotEmpty, " Tree stack not empty."},
    {kErrUnknownLabel, " Unknown label: %s."},
    {kErrExtraParentheses, " Extra pair of parentheses (())."},
    {kErrInvalidLeafNumber, " %s is not a valid leaf number."},
    {kErrTreeBufferFull, " Tree buffer is full."},
    {kErrExpectingBegin, " Expecting BEGIN command."},
    {kErrOutOfRange, " Number is out of range."},
    {kErrTooManyDistributions, " Too many DISTRIBUTION blocks."},
    {kErrExpectingTitle, " Expecting a title string."},
    {kErrImportTranslation, " Translation table error."},
    {kErrTooManyTrees, " Too many trees (limit is 16384)."},
    {kErrClusterOverflow, " Cluster hashtable overflow."},
    {kErrUnableToRoot, " Unable to root trees using this outgroup."},
    {kErrOutgroupPruned, " Outgroup has been pruned and is no longer valid."},
    {kErrOutgroupInvalid, " Current outgroup is now invalid."},
    {kErrProfilesIncomparable, " Unable to compare these two profiles."},
    {kErrExpectingTaxa, " Expecting a TAXA block."},
    {kErrFewerLabelsThanNTax, " NTAX specifies fewer labels than TAXLABELS command."},
    {kErrMoreLabelsThanNTax, " NTAX specifies more labels than TAXLABELS command."},
    {kErrMissingLeaves, " Tree description must contain all the leaves: %s is missing."},
    {kErrUsedTwice, " %s command is used twice."},
    {kErrUnknownModel, " MODEL %s is unrecognized."},
    {kErrSeedRange, " You must specify a seed greater than 0 and less than 2147483647."},
    {kErrTreeTotalRange, " NTREES value must be between 1-10000."},
    {kErrRootedLeafRange, " NTAX value must be between 3-100."},
    {kErrUnrootedLeafRange, " NTAX value must be between 4-100."},
    {kErrNoModel, " Expecting a MODEL subcomand."},
    {kErrNoTreeTotal, " Expecting a NTREES subcommand."},
    {kErrNoLeafTotal, " Expecting a NTAXA subcommand."},
    {kErrTooManyCharacters, " NCHAR specifies too many characters."},
    {kErrExpectingSymbol, " Expecting a symbol."},
    {kErrTooFewHosts, " Trees being reconciled must have at least 3 leaves in common."},
    {kErrExpectingColon, " Expecting a colon (:)."},
    {kErrMissingRange, " Associate range is missing."},
    {kErrUserInterrupt, " User interupted."},
    {kErrDiskRead, " Disk read error."},
    {kErrDiskWrite, " Disk write error."},
    {kErrFileNotAssigned, " File %s not assigned."},
    {kErrFileNotOpen, " File %s not open."},
    {kErrFileNotOpenForInput, " File %s not open for input."},
    {kErrFileNotOpenForOutput, " File %s not open for output."},
    {kErrInvalidNumber, " Invalid numeric format."},
    {kErrUndocumented, " Undocumented error."},
    {kErrNulByte, " NUL byte in the file: it is no text file."},
    {kErrNotRegularFile, " %s is not a regular file."},
    {kErrSecondTaxa, " Block %s: a file may hold only one TAXA block."},
    {kErrTooManyLeaves, " More than 100 leaves at %s: at most 100 leaves are supported."},
    {kErrTooManyTaxa, " NTAX = %s: at most 100 leaves are supported"},
    {kErrNoTreesBlock, " The file holds no TREES block."},
};

}  // namespace

// The record is built on the first call, so it can be used even while other files' globals are
// still being initialized. The reference stays valid until the program ends and lets callers write
// the fields directly.
TErrorInfo& ErrorInfo() {
  static TErrorInfo info;
  return info;
}

// Line, Column, TokenStart, Position and Message keep their last values, so they mean something
// only while an error is set.
void ResetErrorInfo() {
  ErrorInfo().Code = kErrNone;
  ErrorInfo().Token.clear();
  ErrorInfo().SystemError = 0;
}

// Changes the code alone. Token and position stay as an earlier call left them, and a template
// with "%s" would show that token; use SetErrorPosition when the message has to name one.
void SetErrorCode(int code) { ErrorInfo().Code = static_cast<int16_t>(code); }

// The record stores its own copy of the token, so the caller's text need not outlive the call.
// SystemError is left as it was.
void SetErrorPosition(int code, std::string_view token, int32_t line, int32_t column, int32_t tokenStart,
                      int32_t position) {
  TErrorInfo& info = ErrorInfo();
  info.Code = static_cast<int16_t>(code);
  info.Token = Utf8Cut(token, kMaxToken);
  info.Line = line;
  info.Column = column;
  info.TokenStart = tokenStart;
  info.Position = position;
}

// True for any non-zero code, including a user interrupt and file results that have no entry in
// the table.
bool HasError() { return ErrorInfo().Code != kErrNone; }

// The interrupt shares the Code field with ordinary errors, so an error stored after it hides it.
bool IsUserInterrupt() { return ErrorInfo().Code == kErrUserInterrupt; }

// The codes have gaps (43 is followed by 46), so the table is searched rather than indexed. The
// pointer returned is to a string literal and never needs freeing. Code 0 has an entry too, so
// nullptr means an unknown code, not the absence of an error.
const char* MessageTemplate(int code) {
  for (const auto& [number, text] : kMessages) {
    if (number == code) return text;
  }
  return nullptr;
}

// Returns a reference to the Message field of the record, which the next call overwrites; copy the
// text if it has to last longer.
const std::string& ErrorMessage() {
  TErrorInfo& info = ErrorInfo();
  const char* loaded = MessageTemplate(info.Code);
  // File operations can leave codes outside the table, such as 2, so a missing template is an
  // expected case and gets a general text.
  if (loaded == nullptr) {
    info.Message = "Undocumented error.";
    return info.Message;
  }
  // The token is put in as text; it is never read as a format, whatever it holds.
  std::string_view text = Utf8Cut(loaded, kMaxTemplate);
  std::string message;
  // Only the first "%s" is replaced, and no template has more than one. With code 12 and the token
  // foo, slot is 16, the text before it is " Invalid token: ", and the rest from position 18 is
  // ".", giving " Invalid token: foo.".
  if (size_t slot = text.find("%s"); slot != std::string_view::npos) {
    message.append(text.substr(0, slot));
    message.append(info.Token);
    message.append(text.substr(slot + 2));
  } else {
    // Without a slot the stored token is ignored, so a stale one does no harm here.
    message.assign(text);
  }
  info.Message = Utf8Cut(message, kMaxMessage);
  return info.Message;
}
