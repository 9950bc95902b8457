#include "app/commands/file_commands.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "app/commands/report_steps.h"
#include "app/commands/session.h"
#include "files/import.h"
#include "files/nexus_reader.h"
#include "files/nexus_writer.h"
#include "files/object_stream.h"
#include "files/tree_file.h"
#include "generate/all_trees.h"
#include "generate/random_trees.h"
#include "output/display_buffer.h"
#include "output/error_info.h"
#include "output/text_sink.h"
#include "profile/profile.h"

namespace {

// The new document's window; running out of memory for it is reported as the command's error.
TCommandResult AddDocument(TSession& session, std::unique_ptr<TTreeFile> document) {
  RunComputation([&] { session.Add(std::move(document)); });
  const TCommandResult result = ResultFromErrorInfo();
  if (!result.Ok()) WriteLn(Output(), result.Message);
  ResetErrorInfo();
  return result;
}

// The end of File Open and File Import: the time used, then the display's last word; a document
// read without error becomes the active one.
TCommandResult FinishReading(TSession& session, std::unique_ptr<TTreeFile> document,
                             TProgressScope& progress) {
  TCommandResult result = ResultFromErrorInfo();
  if (!result.Ok()) {
    WriteLn(Output(), result.Message);
    DisplayBuffer().ReportTimeUsed();
    if (result.UserTerminated()) progress.FinishTerminated();
    progress.Close();
    ResetErrorInfo();
    return result;
  }
  DisplayBuffer().ReportTimeUsed();
  progress.FinishSuccessful();
  progress.Close();
  return AddDocument(session, std::move(document));
}

// The end of the generation commands: errors before the time used, which always comes last.
TCommandResult FinishGenerating(TSession& session, std::unique_ptr<TTreeFile> document,
                                TProgressScope& progress) {
  TCommandResult result = ResultFromErrorInfo();
  if (result.UserTerminated()) {
    progress.FinishTerminated();
    progress.Close();
    WriteLn(Output(), "***User terminated***");
  } else if (!result.Ok()) {
    progress.Close();
    WriteLn(Output(), result.Message);
  } else {
    progress.FinishSuccessful();
    progress.Close();
    result = AddDocument(session, std::move(document));
  }
  ResetErrorInfo();
  DisplayBuffer().ReportTimeUsed();
  return result;
}

// File Open from a current stream. The stream's name is written as it is: upper-casing a path
// would name another file here.
TCommandResult QuickOpen(TSession& session, const std::string& fileName) {
  WriteLn(Output(), "   (Quick open of stream ", StreamFileName(fileName), ")");
  std::unique_ptr<TTreeFile> document;
  bool loaded = false;
  RunComputation([&] {
    document = std::make_unique<TTreeFile>();
    loaded = ReadStream(fileName, *document);
  });
  if (!loaded) {
    WriteLn(Output(), kStreamReadFailure);
    DisplayBuffer().ReportTimeUsed();
    ResetErrorInfo();
    return {TOutcome::Failed, kErrDiskRead, std::string(kStreamReadFailure), 0, 0};
  }
  DisplayBuffer().ReportTimeUsed();
  return AddDocument(session, std::move(document));
}

// The stream after a save, with its report line. Its failure leaves the saved NEXUS file as it is
// and only disables quick open (an older stream no longer carries the NEXUS file's time).
void SaveStream(const TTreeFile& document) {
  const std::string streamName = StreamFileName(document.FileName);
  if (WriteStream(document) != 0) {
    WriteLn(Output(), kStreamWriteFailure);
    return;
  }
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(streamName, ec);
  if (ec) {
    WriteLn(Output(), kStreamWriteFailure);
    return;
  }
  WriteLn(Output(), "   (", IntText(static_cast<long long>(size)), " bytes written to stream ", streamName,
          ")");
}

// A document whose main profile waits for generated trees; nullptr (error 1) when memory ran out.
std::unique_ptr<TTreeFile> GeneratedDocument(const TGeneration& settings) {
  std::unique_ptr<TTreeFile> document;
  RunComputation([&] {
    document = std::make_unique<TTreeFile>();
    TProfile* profile = document->AddProfile();
    if (profile == nullptr) {
      SetErrorCode(kErrNoMemory);
      document.reset();
      return;
    }
    profile->SetFlags(pfHasTrees, true);
    profile->Generation = settings;
    // Closing or saving the document must write the generation command.
    document->SetFlags(dfWriteNexus | dfMainProfile, true);
  });
  return document;
}

template <typename Generator>
TCommandResult Generate(TSession& session, const TGeneration& settings, Generator generate) {
  std::unique_ptr<TTreeFile> document = GeneratedDocument(settings);
  TProgressScope progress(session.Progress(), "ALLTREES_INFO_DIALOG");
  DisplayBuffer().StartTiming();
  if (document != nullptr) {
    RunComputation([&] { generate(*document, document->Main()->Generation); });
  }
  return FinishGenerating(session, std::move(document), progress);
}

}  // namespace

const char* ImportFormatText(TImportFormat format) {
  switch (format) {
    case TImportFormat::Contree:
      return "CONTREE";
    case TImportFormat::OldTrevisk:
      return "TREVISK 1.5 tree file";
    case TImportFormat::Hennig86:
      return "Hennig86 tree file";
    case TImportFormat::Nexus:
      return "NEXUS (TREES block)";
    case TImportFormat::Phylip:
      return "PHYLIP tree file";
  }
  return "";
}

int ImportFormatCode(TImportFormat format) {
  switch (format) {
    case TImportFormat::Contree:
      return ftContree;
    case TImportFormat::OldTrevisk:
      return ftTrevisk;
    case TImportFormat::Hennig86:
      return ftHennig86;
    case TImportFormat::Nexus:
      return ftNexus;
    case TImportFormat::Phylip:
      return ftPhylip;
  }
  return ftHennig86;
}

TCommandResult OpenFile(TSession& session, const TOpenOptions& options) {
  ResetErrorInfo();
  DisplayBuffer().StartTiming();
  EchoCommandWithFile("COMMAND: File Open ", options.FileName);
  if (options.Quick && CanQuickOpen(options.FileName)) return QuickOpen(session, options.FileName);
  TProgressScope progress(session.Progress(), "READING_TREES");
  std::unique_ptr<TTreeFile> document;
  RunComputation([&] {
    document = std::make_unique<TTreeFile>();
    ReadFile(*document, options.FileName);
  });
  return FinishReading(session, std::move(document), progress);
}

TCommandResult ImportTrees(TSession& session, const TImportOptions& options) {
  ResetErrorInfo();
  DisplayBuffer().StartTiming();
  EchoCommandWithFile("COMMAND: File Import ", options.FileName);
  WriteLn(Output(), "   File format = ", ImportFormatText(options.Format));
  WriteLn(Output());
  TProgressScope progress(session.Progress(), "READING_TREES");
  std::unique_ptr<TTreeFile> document;
  RunComputation([&] {
    document = std::make_unique<TTreeFile>();
    ImportFile(*document, options.FileName, ImportFormatCode(options.Format));
  });
  return FinishReading(session, std::move(document), progress);
}

TCommandResult GenerateRandom(TSession& session, const TRandomOptions& options) {
  ResetErrorInfo();
  EchoCommand("COMMAND: Generate Random trees");
  TGeneration settings;
  switch (options.Model) {
    case TRandomModel::LabeledDendrogram:
      settings.Model = 2;
      settings.Rooting = 1;
      break;
    case TRandomModel::Labeled:
    case TRandomModel::Unlabeled:
      settings.Model = options.Model == TRandomModel::Labeled ? 1 : 3;
      // Not rooted is left as "not given", which generation takes as unrooted.
      settings.Rooting = options.Rooted ? 1 : 0;
      break;
  }
  settings.Seed = options.Seed.value_or(0);
  settings.TreeTotal = static_cast<int16_t>(options.TreeTotal);
  settings.LeafTotal = static_cast<int16_t>(options.LeafTotal);
  return Generate(session, settings, [](TTreeFile& document, TGeneration& generation) {
    GenerateRandomTrees(*document.Main(), document.Random, generation, Output());
  });
}

TCommandResult GenerateAll(TSession& session, const TAllOptions& options) {
  ResetErrorInfo();
  EchoCommand("COMMAND: Generate All trees");
  TGeneration settings;
  settings.Model = options.Labeled ? 1 : 3;
  settings.Rooting = options.Rooted ? 1 : 2;
  settings.LeafTotal = static_cast<int16_t>(options.LeafTotal);
  return Generate(session, settings, [](TTreeFile& document, TGeneration& generation) {
    GenerateAllTrees(*document.Main(), generation, Output());
  });
}

TCommandResult SaveDocument(TSession& session, const TSaveOptions& options) {
  const int number = session.ActiveNumber();
  TTreeFile* document = session.ActiveDocument();
  if (document == nullptr) return Refusal("no document is open");
  if (!options.FileName && document->FileName.empty()) {
    return Refusal("the document has no file name yet: give one (save FILE)");
  }
  ResetErrorInfo();
  const bool saveAs = options.FileName.has_value();
  if (saveAs) session.Rename(number, *options.FileName);
  DisplayBuffer().StartTiming();
  EchoCommandWithFile(saveAs ? "COMMAND: File Save As " : "COMMAND: File Save ", document->FileName);
  if (saveAs || document->HasAll(dfWriteNexus)) {
    RunComputation([&] {
      if (!SaveNexus(*document) && !HasError()) SetErrorCode(kErrDiskWrite);
    });
  }
  const TCommandResult result = ResultFromErrorInfo();
  // After a failed Save As the document bears a name whose file does not hold it: the next Save
  // must write the text there, not only a stream that would quick-open this document in its place.
  if (!result.Ok()) document->SetFlags(dfWriteNexus, true);
  // A stream beside a NEXUS file that failed to be written would quick-open a document the file
  // does not hold.
  if (result.Ok()) {
    SaveStream(*document);
  } else {
    WriteLn(Output(), result.Message);
  }
  DisplayBuffer().ReportTimeUsed();
  ResetErrorInfo();
  return result;
}
