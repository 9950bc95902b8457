// trevisk_program_drawn [FILE]: the desktop program as `trevisk` starts, that ends itself once
// the first tree window has painted its tree. bench/gui/program_bench times it as a whole process
// under Xvfb: start-up, reading the file with its progress dialog, the window and its first tree.
// The one difference from the program is the user: a finished progress dialog is not waited on.
#include <QApplication>
#include <QEvent>
#include <QTimer>

#include "app/gui/main_frame.h"
#include "app/gui/settings.h"
#include "app/gui/tree_window.h"
#include "app/gui/user_dialogs.h"

namespace {

// What a person would do at once: OK to every finished progress dialog.
class TImpatientDialogs : public TQtUserDialogs {
 public:
  void WaitForClose(QDialog&) override {}
};

// Quits after the first paint of a tree window's tree area, once the paint itself is done.
class TFirstTreePaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && dynamic_cast<TTreeArea*>(watched) != nullptr) {
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("trevisk"));
  TImpatientDialogs dialogs;
  TMainFrame frame(dialogs, ReadSettings());
  dialogs.SetParent(&frame);
  TFirstTreePaint watch;
  application.installEventFilter(&watch);
  frame.show();
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() < 2) return 2;
  const QString file = arguments[1];
  QMetaObject::invokeMethod(
      &frame, [&frame, file] { frame.OpenArgument(file); }, Qt::QueuedConnection);
  return QApplication::exec();
}
