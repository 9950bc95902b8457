#include "app/commands/file_commands.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "app/commands/command_run.h"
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
#include "output/utf8.h"
#include "profile/profile.h"

namespace {

// The new document becomes the session's active one; running out of memory for its window is the
// command's error.
std::function<void()> AddTo(TSession& session, std::unique_ptr<TTreeFile>& document, TCommandResult& result) {
  return [&session, &document, &result] {
    result.Document = session.Add(std::move(document));
    result.Changes |= chDocumentAdded;
  };
}

// The result of End with what the document's addition set.
TCommandResult WithAddition(TCommandResult ended, const TCommandResult& added) {
  if (ended.Ok()) {
    ended.Changes |= added.Changes;
    ended.Document = added.Document;
  }
  return ended;
}

// File Open from a current stream: the document, or nullptr after the line "Error reading stream"
// when the stream cannot be read (memory among the causes), which leaves no error behind.
std::unique_ptr<TTreeFile> QuickOpen(TCommandRun& run, const std::string& fileName) {
  WriteLn(Output(), "   (Quick open of stream ", UpperCaseText(StreamFileName(fileName)), ")");
  std::unique_ptr<TTreeFile> document;
  if (run.Compute(
          [&] {
            document = std::make_unique<TTreeFile>();
            return ReadStream(fileName, *document);
          },
          kErrDiskRead)) {
    return document;
  }
  WriteLn(Output(), kStreamReadFailure);
  ResetErrorInfo();
  return nullptr;
}

// The stream after a save, with its report line; false when it could not be written. Its failure
// leaves the saved NEXUS file as it is and only disables quick open (an older stream no longer
// carries the NEXUS file's time).
bool SaveStream(const TTreeFile& document) {
  const std::string streamName = StreamFileName(document.FileName);
  std::error_code ec;
  const bool written = WriteStream(document) == 0;
  const std::uintmax_t size = written ? std::filesystem::file_size(streamName, ec) : 0;
  if (!written || ec) {
    WriteLn(Output(), kStreamWriteFailure);
    return false;
  }
  WriteLn(Output(), "   (", IntText(static_cast<long long>(size)), " bytes written to stream ",
          UpperCaseText(streamName), ")");
  return true;
}

// A document whose main profile waits for generated trees; nullptr (error 1) when memory ran out.
std::unique_ptr<TTreeFile> GeneratedDocument(const TGeneration& settings) {
  auto document = std::make_unique<TTreeFile>();
  TProfile* profile = document->AddProfile();
  if (profile == nullptr) {
    SetErrorCode(kErrNoMemory);
    return nullptr;
  }
  profile->SetFlags(pfHasTrees, true);
  profile->Generation = settings;
  // Closing or saving the document must write the generation command.
  document->SetFlags(dfWriteNexus | dfMainProfile, true);
  return document;
}

template <typename Generator>
TCommandResult Generate(TSession& session, TCommandRun& run, const TGeneration& settings,
                        Generator generate) {
  std::unique_ptr<TTreeFile> document;
  run.Compute([&] { document = GeneratedDocument(settings); });
  run.OpenProgress(TProgressTemplate::AllTreesInfo);
  run.StartTiming();
  if (document != nullptr) run.Compute([&] { generate(*document, document->Main()->Generation); });
  TCommandResult added;
  return WithAddition(run.End(TEnding::Verdict, AddTo(session, document, added)), added);
}

// The readers judge full resolution as if every tree were rooted, while the trees of an unrooted
// profile written with a root of three children are fully resolved all the same. A failure is
// left in ErrorInfo.
void JudgeUnrootedProfiles(TTreeFile& document) {
  for (int k = 0; k < document.ProfileCount(); ++k) {
    if (!document.Profile(k)->RejudgeFullResolution(true)) return;
  }
}

// File Open, File Import and Execute read the file the same way, once the reading display is open.
template <typename Reader>
TCommandResult ReadInto(TSession& session, TCommandRun& run, Reader read) {
  std::unique_ptr<TTreeFile> document;
  run.Compute([&] {
    document = std::make_unique<TTreeFile>();
    read(*document);
    if (!HasError()) JudgeUnrootedProfiles(*document);
  });
  TCommandResult added;
  return WithAddition(run.End(TEnding::TimeThenVerdict, AddTo(session, document, added)), added);
}

template <typename Reader>
TCommandResult ReadDocument(TSession& session, TCommandRun& run, Reader read) {
  run.OpenProgress(TProgressTemplate::ReadingTrees);
  return ReadInto(session, run, read);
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
  TCommandRun run(session);
  run.StartTiming();
  run.EchoWithFile("COMMAND: File Open ", options.FileName);
  if (options.Quick && CanQuickOpen(options.FileName)) {
    std::unique_ptr<TTreeFile> document = QuickOpen(run, options.FileName);
    if (document != nullptr) {
      TCommandResult added;
      return WithAddition(run.End(TEnding::TimeThenVerdict, AddTo(session, document, added)), added);
    }
    // A stream that cannot be read never keeps the file from opening: its text is read instead.
  }
  return ReadDocument(session, run, [&](TTreeFile& document) { ReadFile(document, options.FileName); });
}

TCommandResult ExecuteFile(TSession& session, const TExecuteOptions& options) {
  TCommandRun run(session);
  // Execute opens its display before it writes anything, and its echo has no empty line after it.
  run.OpenProgress(TProgressTemplate::ReadingTrees);
  run.StartTiming();
  WriteLn(Output());
  WriteLn(Output(), "COMMAND: File Execute ", UpperCaseText(options.FileName));
  return ReadInto(session, run, [&](TTreeFile& document) { ReadFile(document, options.FileName); });
}

TCommandResult ImportTrees(TSession& session, const TImportOptions& options) {
  TCommandRun run(session);
  run.StartTiming();
  run.EchoWithFile("COMMAND: File Import ", options.FileName);
  WriteLn(Output(), "   File format = ", ImportFormatText(options.Format));
  WriteLn(Output());
  return ReadDocument(session, run, [&](TTreeFile& document) {
    ImportFile(document, options.FileName, ImportFormatCode(options.Format));
  });
}

TCommandResult GenerateRandom(TSession& session, const TRandomOptions& options) {
  TCommandRun run(session);
  run.Echo("COMMAND: Generate Random trees");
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
  return Generate(session, run, settings, [](TTreeFile& document, TGeneration& generation) {
    GenerateRandomTrees(*document.Main(), document.Random, generation, Output());
  });
}

TCommandResult GenerateAll(TSession& session, const TAllOptions& options) {
  TCommandRun run(session);
  run.Echo("COMMAND: Generate All trees");
  TGeneration settings;
  settings.Model = options.Model == TAllModel::Labeled ? 1 : 3;
  settings.Rooting = options.Rooted ? 1 : 2;
  settings.LeafTotal = static_cast<int16_t>(options.LeafTotal);
  return Generate(session, run, settings, [](TTreeFile& document, TGeneration& generation) {
    GenerateAllTrees(*document.Main(), generation, Output());
  });
}

TCommandResult SaveDocument(TSession& session, const TSaveOptions& options) {
  const int number = session.ActiveNumber();
  TTreeFile* document = session.ActiveDocument();
  if (document == nullptr) return NoDocumentRefusal();
  if (!options.FileName && document->FileName.empty()) {
    return Refusal("the document has no file name yet: give one (save FILE)");
  }
  TCommandRun run(session);
  const bool saveAs = options.FileName.has_value();
  if (saveAs) session.Rename(number, *options.FileName);
  run.StartTiming();
  run.EchoWithFile(saveAs ? "COMMAND: File Save As " : "COMMAND: File Save ", document->FileName);
  if (saveAs || document->HasAll(dfWriteNexus)) {
    run.Compute([&] { return SaveNexus(*document); }, kErrDiskWrite);
  }
  // After a failed Save As the document bears a name whose file does not hold it: the next Save
  // must write the text there, not only a stream that would quick-open this document in its place.
  if (!run.Ok()) document->SetFlags(dfWriteNexus, true);
  // A stream beside a NEXUS file that failed to be written would quick-open a document the file
  // does not hold.
  bool streamWritten = true;
  int streamReason = 0;
  TCommandResult result = run.End(TEnding::MessageThenTime, [&] {
    streamWritten = SaveStream(*document);
    streamReason = ErrorInfo().SystemError;
  });
  // The text is saved, but a save that leaves no stream has not done all it was asked to.
  if (!streamWritten) {
    result.Outcome = TOutcome::Failed;
    result.Code = kErrDiskWrite;
    result.Message = std::string(kStreamWriteFailure);
    result.SystemError = streamReason;
  }
  if (saveAs) {
    result.Changes |= chDocumentRenamed;
    result.Document = number;
  }
  return result;
}
