// trevisk [FILE]: the desktop program. A file named on the command line is opened as trees once
// the event loop runs.
#include <QApplication>

#include "app/gui/main_frame.h"
#include "app/gui/settings.h"
#include "app/gui/user_dialogs.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("trevisk"));
  TQtUserDialogs dialogs;
  TMainFrame frame(dialogs, ReadSettings());
  dialogs.SetParent(&frame);
  dialogs.SetHelpViewer([&frame](int context) { return frame.ShowHelp(context); });
  frame.show();
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) {
    const QString file = arguments[1];
    QMetaObject::invokeMethod(
        &frame, [&frame, file] { frame.OpenArgument(file); }, Qt::QueuedConnection);
  }
  return QApplication::exec();
}
