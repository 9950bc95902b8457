// The commands that bring documents into the session or save them: File Open, File Import,
// Generate Random trees, Generate All trees, Save and Save As.
//
// Each takes what its dialog would have collected, writes the report the program writes, and on
// success adds the new document to the session as the active one (the result's Document, with
// chDocumentAdded). The option structs start at the dialogs' initial values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/commands/command_result.h"

class TSession;

struct TOpenOptions {
  std::string FileName;
  // Load the document from its object stream when the stream is current (written by the last
  // Save of this file); false reads the NEXUS text whatever stream there is.
  bool Quick = true;
};

// Execute: the file of the active editor window, as it was last saved.
struct TExecuteOptions {
  std::string FileName;
};

// The entries of the import dialog's format list.
enum class TImportFormat { Contree, OldTrevisk, Hennig86, Nexus, Phylip };

struct TImportOptions {
  std::string FileName;
  TImportFormat Format = TImportFormat::Hennig86;
};

enum class TRandomModel { Labeled, Unlabeled, LabeledDendrogram };

struct TRandomOptions {
  TRandomModel Model = TRandomModel::Labeled;
  bool Rooted = true;  // dendrograms are rooted whatever this says
  int TreeTotal = 1;
  int LeafTotal = 3;
  std::optional<int32_t> Seed;  // none: the system clock
};

enum class TAllModel { Labeled, Unlabeled };

struct TAllOptions {
  TAllModel Model = TAllModel::Labeled;
  bool Rooted = true;
  int LeafTotal = 3;
};

struct TSaveOptions {
  std::optional<std::string> FileName;  // given: Save As
};

// The dialog's text of a format ("Hennig86 tree file") and the reader's format code.
const char* ImportFormatText(TImportFormat format);
int ImportFormatCode(TImportFormat format);

// A stream that is current but cannot be read is reported ("Error reading stream") and the NEXUS
// text is read in its place, so that a damaged stream never keeps the file from opening.
[[nodiscard]] TCommandResult OpenFile(TSession& session, const TOpenOptions& options);
// Reads the file as File Open does without a quick open, under its own echo.
[[nodiscard]] TCommandResult ExecuteFile(TSession& session, const TExecuteOptions& options);
[[nodiscard]] TCommandResult ImportTrees(TSession& session, const TImportOptions& options);
[[nodiscard]] TCommandResult GenerateRandom(TSession& session, const TRandomOptions& options);
[[nodiscard]] TCommandResult GenerateAll(TSession& session, const TAllOptions& options);
// Save of the active document: refused for a document without a file name when no name is given.
// The NEXUS file is written when the document needs it (or for Save As), then the object stream;
// a stream that cannot be written is reported without failing the save.
[[nodiscard]] TCommandResult SaveDocument(TSession& session, const TSaveOptions& options);
