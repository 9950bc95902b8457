/*
 * Starts the setup program: it loads SETUP.INF from the folder of the executable, builds the
 * installation places from the environment, and hands both to the setup windows. The event loop
 * then runs until the ending callback records the exit status and quits.
 */
#include <QApplication>
#include <QMessageBox>

#include "setup/install_places.h"
#include "setup/setup_dialogs.h"
#include "setup/setup_inf.h"
#include "setup/setup_program.h"
#include "setup/setup_prompts.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("trevisk-setup"));
  QApplication::setWindowIcon(SetupIcon(QStringLiteral("ICON_1")));

  // The installer reads the disk it was started from.
  const std::string sourceDir = QApplication::applicationDirPath().toStdString() + "/";
  std::optional<TSetupInfo> info = LoadSetupInf(sourceDir + "SETUP.INF");
  if (!info) {
    QMessageBox::critical(nullptr, QStringLiteral("Fatal error"),
                          QStringLiteral("Setup cannot find the SETUP.INF file."));
    return 1;
  }

  const TEnvironment environment = CurrentEnvironment();
  TInstallPlaces places{sourceDir, SettingsDir(environment), DataHome(environment), ConfigHome(environment)};
  TMessageBoxPrompts prompts;
  TSetupProgram program(std::move(*info), std::move(places), environment, ProbeDriveSpace, prompts);
  // Exit status 1 stands for every run that does not end with the callback reporting an
  // installation.
  int status = 1;
  program.SetOnEnd([&status](bool installed) {
    status = installed ? 0 : 1;
    QApplication::quit();
  });
  program.Show();
  QApplication::exec();
  return status;
}
