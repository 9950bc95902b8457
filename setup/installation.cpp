/*
 * Carries out one installation: resolve the destination, check the space, make the folder, copy
 * the files, then add the menu entries. Problems before the copy are reported and leave the user
 * in the dialog. While files are copied, the front end is given its pending events between files
 * and between chunks, and cancelled_ is read right after, which is how a cancellation takes
 * effect. The source folder and the current disk are kept in the object, so an edited source path
 * serves the files that follow.
 */
#include "setup/installation.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "setup/desktop_menu.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMenuFailure =
    "Setup has installed the software but could not add the application to the desktop menu.";

// Meter 108 and the event pump of the front end, for the copy of one file.
class TFileProgress final : public TCopyProgress {
 public:
  TFileProgress(TInstallFrontEnd& frontEnd, const bool& cancelled)
      : frontEnd_(frontEnd), cancelled_(cancelled) {}
  void SetFileTotal(uint32_t total) override { frontEnd_.SetMeterTotal(kFileMeter, total); }
  void SetFileDone(uint32_t done) override { frontEnd_.SetMeterDone(kFileMeter, done); }
  bool DispatchAndCheckCancel() override {
    frontEnd_.DispatchPending();
    return cancelled_;
  }

 private:
  TInstallFrontEnd& frontEnd_;
  // A reference, because the flag can change while DispatchPending runs; a copy would keep the
  // value it had when the file was begun.
  const bool& cancelled_;
};

std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

TInstallation::TInstallation(TSetupInfo info, TInstallPlaces places, TEnvironment environment,
                             TSpaceProbe probe, TInstallFrontEnd& frontEnd)
    : info_(std::move(info)),
      places_(std::move(places)),
      environment_(std::move(environment)),
      probe_(std::move(probe)),
      frontEnd_(frontEnd) {}

TInstallEnd TInstallation::Run(const std::string& copyTo) {
  // An empty text gives an empty destination, which MakeDestination refuses.
  destDir_ = FullDestination(copyTo, environment_);
  if (!CheckSpace() || !MakeDestination()) return TInstallEnd::StayInDialog;

  frontEnd_.ShowCopying(true);
  const TCopyEnd end = CopyFiles();
  frontEnd_.ShowCopying(false);
  switch (end) {
    case TCopyEnd::Failed:
      frontEnd_.Ask(
          {"Setup was unable to install the software\nYou must run Setup again before using the application",
           "SetUp Error - File Copy", TButtons::Ok, TPromptIcon::Stop});
      return TInstallEnd::Failed;
    case TCopyEnd::Cancelled: {
      const TAnswer answer =
          frontEnd_.Ask({"Setup has not completed installing the software\nAre you sure you want to cancel?",
                         "SetUp", TButtons::YesNo, TPromptIcon::Question});
      return answer == TAnswer::Yes ? TInstallEnd::Cancelled : TInstallEnd::StayInDialog;
    }
    case TCopyEnd::Completed:
      break;
  }
  // Comes after the copy because the menu step tests whether the installed files are executable.
  // Its failure is only reported: the software is in place, so the run still counts as completed.
  AddToMenu();
  return TInstallEnd::Completed;
}

bool TInstallation::CheckSpace() {
  // When the file system cannot be measured the copy itself will tell.
  const std::optional<TDriveSpace> space = probe_(destDir_);
  // A negative need counts as 0; cast directly to unsigned it would become a huge number and no
  // drive would do. Exactly enough space passes.
  if (!space || space->FreeBytes >= static_cast<uint64_t>(std::max<int32_t>(info_.SpaceNeeded, 0)))
    return true;
  frontEnd_.Ask({"Drive " + space->MountPoint + " contains only " + std::to_string(space->FreeBytes) +
                     " bytes of free disk space. Setup requires  " + std::to_string(info_.SpaceNeeded) +
                     " bytes.\nPlease select another drive.",
                 "Setup", TButtons::Ok, TPromptIcon::Warning});
  return false;
}

bool TInstallation::MakeDestination() {
  std::error_code error;
  // A destination inside the source folder is refused as well as the source folder itself.
  bool usable = !destDir_.empty() && !IsSameOrInside(destDir_, places_.SourceDir);
  if (usable && !fs::is_directory(destDir_, error)) {
    // A file of that name is refused here, not overwritten or mistaken for the folder.
    usable = !fs::exists(fs::symlink_status(destDir_, error)) && fs::create_directory(destDir_, error);
  }
  if (usable && ::access(destDir_.c_str(), X_OK) == 0) return true;
  frontEnd_.Ask({"The directory cannot be created. Enter another directory or try another drive.", "SetUp",
                 TButtons::Ok, TPromptIcon::Warning});
  return false;
}

TInstallation::TCopyEnd TInstallation::CopyFiles() {
  cancelled_ = false;  // a cancellation withdrawn earlier does not stop this run
  madeFolder_.clear();
  frontEnd_.SetMeterTotal(kFilesMeter, static_cast<uint32_t>(info_.FileCount()));
  frontEnd_.SetMeterDone(kFilesMeter, 0);
  for (int i = 0; i < info_.FileCount(); ++i) {
    const TFileRecord& file = info_.Files[static_cast<size_t>(i)];
    frontEnd_.DispatchPending();
    // This check also covers empty files, for which the copy loop never runs and so never
    // dispatches events.
    if (cancelled_) return TCopyEnd::Cancelled;
    // Asks only when the disk number changes from the one last asked for: files on disks 1, 1, 2
    // need at most two prompts.
    if (file.Disk != currentDisk_) {
      currentDisk_ = file.Disk;
      const std::optional<std::string> folder =
          frontEnd_.AskForDisk(info_.DiskLabel(file.Disk), places_.SourceDir);
      if (!folder) return TCopyEnd::Cancelled;
      // The edited path names a folder, whether or not it ends with "/".
      places_.SourceDir = WithTrailingSlash(FullDestination(*folder, environment_));
    }
    frontEnd_.ShowFileName(UpperCase(file.Name));
    for (;;) {
      if (CopyFile(file) == TCopyResult::Copied) break;
      // Tested before the question, since a cancelled copy also comes back as not copied and
      // should not offer a retry.
      if (cancelled_) return TCopyEnd::Cancelled;
      const TAnswer answer =
          frontEnd_.Ask({"Unable to copy file: " + places_.SourceDir + UpperCase(file.Name), "SetUp",
                         TButtons::RetryCancel, TPromptIcon::Warning});
      if (answer != TAnswer::Retry) return TCopyEnd::Failed;
    }
    frontEnd_.SetMeterDone(kFilesMeter, static_cast<uint32_t>(i + 1));
  }
  return TCopyEnd::Completed;
}

std::string TInstallation::DestinationOf(const TFileRecord& file) const {
  // The match is case-sensitive and looks anywhere in the name: TREV.INI goes to the settings
  // folder, trev.ini to the destination. An empty settings folder gives an empty result, which
  // CopyFile reports as a failure.
  const bool settings = file.Name.find(".INI") != std::string::npos;
  const std::string& folder = settings ? places_.SettingsDir : destDir_;
  return folder.empty() ? std::string() : folder + "/" + file.Name;
}

TCopyResult TInstallation::CopyFile(const TFileRecord& file) {
  const std::string destination = DestinationOf(file);
  // Checked before any folder is made, so a refused name leaves nothing behind on the disk.
  if (!IsSafeRelativeName(file.Name) || destination.empty()) return TCopyResult::Failed;
  // Names may lie in subfolders (examples/, help/); the settings folder may not exist yet.
  const std::string folder = fs::path(destination).parent_path().string();
  // Remembering the last folder spares a create_directories call for each further file that goes
  // into it.
  if (folder != madeFolder_) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return TCopyResult::Failed;
    madeFolder_ = folder;
  }
  TFileProgress progress(frontEnd_, cancelled_);
  const TCopyResult result = CopySetupFile(places_.SourceDir + file.Name, destination, progress);
  if (result != TCopyResult::Copied) madeFolder_.clear();  // a retry looks again
  return result;
}

void TInstallation::AddToMenu() {
  TDesktopMenu menu(places_.DataHome, places_.ConfigHome);
  // Execute writes into the folders made here and does not create them itself, so it is tried only
  // after this succeeds.
  if (!menu.Initiate()) {
    frontEnd_.Ask({kMenuFailure, "SetUp Error - InitiateDDE", TButtons::Ok, TPromptIcon::Warning});
  } else if (!menu.Execute(MenuCommandText(info_, destDir_))) {
    frontEnd_.Ask({kMenuFailure, "SetUp Error - DDE execute", TButtons::Ok, TPromptIcon::Warning});
  } else {
    frontEnd_.Ask(
        {"Software has been successfully installed.", "SetUp", TButtons::Ok, TPromptIcon::Information});
  }
}
