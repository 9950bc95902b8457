// The installer's windows over the installation: dialog 1 starts it, dialog 2 shows the copy and
// takes Cancel, dialog 3 asks for disks; the endings close the program.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "setup/installation.h"
#include "setup/setup_dialogs.h"
#include "setup/setup_prompts.h"

class TSetupProgram final : public TInstallFrontEnd {
 public:
  TSetupProgram(TSetupInfo info, TInstallPlaces places, TEnvironment environment, TSpaceProbe probe,
                TSetupPrompts& prompts);
  ~TSetupProgram() override;

  // Shows dialog 1 with the proposed destination; the copy dialog exists, hidden.
  void Show();
  // Called once when SETUP ends, with whether the software was installed.
  void SetOnEnd(std::function<void(bool installed)> onEnd) { onEnd_ = std::move(onEnd); }

  TWelcomeDialog& Welcome() { return *welcome_; }
  TCopyDialog& Copying() { return *copying_; }
  const TInstallation& Installation() const { return installation_; }
  bool Ended() const { return ended_; }

  TAnswer Ask(const TPrompt& prompt) override;
  std::optional<std::string> AskForDisk(const std::string& label, const std::string& sourceDir) override;
  void ShowCopying(bool shown) override;
  void ShowFileName(const std::string& name) override;
  void SetMeterTotal(int meter, uint32_t total) override;
  void SetMeterDone(int meter, uint32_t done) override;
  void DispatchPending() override;

 private:
  void Install();
  void CancelOrEnd();
  void End(bool installed);
  QWidget* ActiveWindow() const;
  void ShowProgress();

  // What the copy dialog shows. It reaches the widgets at most every kShowInterval while files
  // are copied (painting after every chunk would cost more than the copy), and always before a
  // prompt and when the copying ends.
  struct TMeterState {
    uint32_t Total = 0;
    uint32_t Done = 0;
  };
  static constexpr std::chrono::milliseconds kShowInterval{40};

  TSetupPrompts& prompts_;
  std::unique_ptr<TWelcomeDialog> welcome_;
  // Not a child of dialog 1: disabling a widget disables its child windows too.
  std::unique_ptr<TCopyDialog> copying_;
  TInstallation installation_;
  std::function<void(bool)> onEnd_;
  std::string fileName_;
  TMeterState filesMeter_;
  TMeterState fileMeter_;
  bool progressChanged_ = false;
  std::chrono::steady_clock::time_point progressShownAt_;
  bool running_ = false;
  bool ended_ = false;
};
