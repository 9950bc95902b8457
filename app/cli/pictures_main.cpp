// trevisk-cli-pictures: the batch front end with the commands that draw. trevisk-cli hands it the
// scripts that draw (app/cli/drawing.h); it runs any other script the same.
#include <unistd.h>

#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/runner.h"
#include "output/run_time_report.h"

namespace {

// Qt's own notes (a missing runtime folder, a font substituted) are no messages of the commands;
// only its errors reach standard error.
void QtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "trevisk-cli: %s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  static char buffer[1 << 18];
  if (::isatty(::fileno(stdout)) == 0) std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  InstallRunTimeReport();
  InstallInterruptHandler();
  // Qt only draws here: no window system, unless QT_QPA_PLATFORM chooses one. (The minimal
  // platform maps a megabyte less, but its PDF pages took three times as long.) Qt's own options
  // are kept out of the script's arguments.
  char platformOption[] = "-platform";
  char platform[] = "offscreen";
  std::vector<char*> qtArguments{argv[0]};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qtArguments.push_back(platformOption);
    qtArguments.push_back(platform);
  }
  qInstallMessageHandler(QtMessages);
  int qtCount = static_cast<int>(qtArguments.size());
  qtArguments.push_back(nullptr);
  QGuiApplication application(qtCount, qtArguments.data());
  // Qt takes the user's locale for the C library too; reports format their numbers as trevisk-cli
  // does, in the C locale.
  std::setlocale(LC_ALL, "C");
  return CliMain(std::vector<std::string>(argv + 1, argv + argc), stdin, stdout, stderr);
}
