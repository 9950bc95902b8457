// The installation that OK in the welcome dialog starts: the free-space check, the destination
// folder, the copy of every listed file (asking for further disks), and the three endings.
//
// It knows nothing of windows: it talks to them through TInstallFrontEnd, which the dialogs
// implement and tests imitate. The texts and captions are the installer's own.
//
// On Linux a disk is a folder (disk1/, disk2/, ...), and the disk prompt asks for the folder of
// the disk it names; the "drive" of the free-space message is the mount point of the
// destination's file system; files whose names contain ".INI" go to the program's settings
// folder ($XDG_CONFIG_HOME/trevisk) instead of the Windows directory; names may lie in
// subfolders; the Program Manager group is a desktop-menu group (desktop_menu.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "setup/file_copy.h"
#include "setup/install_places.h"
#include "setup/setup_inf.h"

enum class TButtons { Ok, RetryCancel, YesNo };
enum class TPromptIcon { None, Information, Question, Warning, Stop };
enum class TAnswer { Ok, Retry, Cancel, Yes, No };

// A message box: its text, caption, buttons and icon.
struct TPrompt {
  std::string Text;
  std::string Title;
  TButtons Buttons = TButtons::Ok;
  TPromptIcon Icon = TPromptIcon::None;

  bool operator==(const TPrompt&) const = default;
};

// The progress meters' control ids: all files, and the current file.
constexpr int kFilesMeter = 100;
constexpr int kFileMeter = 108;

class TInstallFrontEnd {
 public:
  virtual ~TInstallFrontEnd() = default;
  virtual TAnswer Ask(const TPrompt& prompt) = 0;
  // The disk prompt: the folder of the disk with this label, proposed as `sourceDir`; nothing
  // when the user cancels.
  virtual std::optional<std::string> AskForDisk(const std::string& label, const std::string& sourceDir) = 0;
  // Shows the copy dialog with the welcome dialog disabled, or hides it and enables the other.
  virtual void ShowCopying(bool shown) = 0;
  virtual void ShowFileName(const std::string& name) = 0;
  virtual void SetMeterTotal(int meter, uint32_t total) = 0;
  virtual void SetMeterDone(int meter, uint32_t done) = 0;
  // Runs the windows' pending events (the copy dialog's Cancel among them).
  virtual void DispatchPending() = 0;
};

// Where the installation reads and writes besides the destination.
struct TInstallPlaces {
  std::string SourceDir;    // the folder of the first disk, with a trailing "/"
  std::string SettingsDir;  // where files named "*.INI*" go
  std::string DataHome;     // the desktop menu's folders
  std::string ConfigHome;
};

enum class TInstallEnd {
  StayInDialog,  // too little space, no destination, or a cancellation withdrawn
  Completed,     // SETUP ends (whether or not the desktop menu took the group)
  Failed,        // SETUP ends
  Cancelled,     // SETUP ends
};

class TInstallation {
 public:
  TInstallation(TSetupInfo info, TInstallPlaces places, TEnvironment environment, TSpaceProbe probe,
                TInstallFrontEnd& frontEnd);

  // OK in the welcome dialog with `copyTo` in its edit field.
  TInstallEnd Run(const std::string& copyTo);
  // The copy dialog's Cancel: the copy stops after its current chunk.
  void Cancel() { cancelled_ = true; }

  const std::string& SourceDir() const { return places_.SourceDir; }
  const std::string& DestDir() const { return destDir_; }
  int CurrentDisk() const { return currentDisk_; }

 private:
  enum class TCopyEnd { Completed, Failed, Cancelled };

  bool CheckSpace();
  bool MakeDestination();
  TCopyEnd CopyFiles();
  TCopyResult CopyFile(const TFileRecord& file);
  std::string DestinationOf(const TFileRecord& file) const;
  void AddToMenu();

  TSetupInfo info_;
  TInstallPlaces places_;
  TEnvironment environment_;
  TSpaceProbe probe_;
  TInstallFrontEnd& frontEnd_;
  std::string destDir_;
  std::string madeFolder_;  // the last folder a file went into, known to exist
  int currentDisk_ = 1;
  bool cancelled_ = false;
};

// "NAME" for "name": the file names the installer shows (ASCII letters only).
std::string UpperCase(std::string text);
