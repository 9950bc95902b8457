// gui_screenshots [--list] [FOLDER] [NAME...]: renders the program's windows and dialogs to PNG
// files in FOLDER (default "screenshots"), one file per entry of the table below, named after the
// dialog's template name or the window, so that a person can look at each one. With NAMEs only
// the entries whose names start with one of them are rendered. It runs on the offscreen platform
// unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "app/gui/help_pages.h"
#include "app/gui/user_dialogs.h"

namespace {

// What an entry's widget may need: the user's dialogs (the real ones: nothing is run modally
// here) and the example files.
struct TStage {
  TQtUserDialogs user;
  QString examples = QStringLiteral(TREVISK_EXAMPLES);
};

using TMake = std::function<std::unique_ptr<QWidget>(TStage&)>;

struct TScreenshot {
  QString Name;  // the PNG's name without ".png": a template name or a window's name
  TMake Make;    // the widget in a realistic state, not yet shown
};

// A help page in the browser the help window uses, as wide as the help window opens and as tall
// as the page, so that one picture shows all of it.
std::unique_ptr<QWidget> HelpPage(const QString& path) {
  auto browser = std::make_unique<QTextBrowser>();
  browser->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  browser->resize(640, 720);
  browser->setSource(QUrl("qrc" + path));
  browser->document()->setTextWidth(browser->viewport()->width());
  const int frame = browser->height() - browser->viewport()->height();
  browser->resize(640, static_cast<int>(browser->document()->size().height()) + frame);
  return browser;
}

// The help pages, one entry each: "help-index", "help-207", ...
void AddHelpPages(std::vector<TScreenshot>& shots) {
  QStringList pages;
  for (QDirIterator it(QFileInfo(HelpContentsPath()).path(), {"*.html"}); it.hasNext();) pages << it.next();
  pages.sort();
  for (const QString& path : pages)
    shots.push_back({"help-" + QFileInfo(path).completeBaseName(), [path](TStage&) { return HelpPage(path); }});
}

// The registry: one line per window or dialog, in alphabetical order of the name. A dialog is made
// with `stage.user` as its TUserDialogs and set up as its command sets it up (for a tree window's
// dialogs, on a document read from stage.examples + "/primates.nex"); an MDI child is shown
// maximized inside a QMdiArea of the frame's size.
std::vector<TScreenshot> Screenshots() {
  std::vector<TScreenshot> shots = {
      {"help-window-contents", [](TStage&) { return HelpPage(HelpContentsPath()); }},
  };
  AddHelpPages(shots);
  return shots;
}

bool Wanted(const QString& name, const QStringList& prefixes) {
  if (prefixes.isEmpty()) return true;
  for (const QString& prefix : prefixes)
    if (name.startsWith(prefix)) return true;
  return false;
}

// Shows the widget, lets it lay itself out and paint, and saves what it shows.
bool Render(QWidget& widget, const QString& file) {
  widget.show();
  QApplication::processEvents();
  return widget.grab().toImage().save(file);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QStringList arguments = QApplication::arguments().mid(1);
  QTextStream out(stdout);
  const std::vector<TScreenshot> shots = Screenshots();

  if (arguments.value(0) == "--list") {
    for (const TScreenshot& shot : shots) out << shot.Name << '\n';
    return 0;
  }
  const QString folder = arguments.isEmpty() ? QStringLiteral("screenshots") : arguments.takeFirst();
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "gui_screenshots: cannot create %s\n", qPrintable(folder));
    return 1;
  }

  TStage stage;
  int failures = 0;
  int written = 0;
  for (const TScreenshot& shot : shots) {
    if (!Wanted(shot.Name, arguments)) continue;
    const QString file = QDir(folder).filePath(shot.Name + ".png");
    std::unique_ptr<QWidget> widget = shot.Make(stage);
    if (!widget || !Render(*widget, file)) {
      std::fprintf(stderr, "gui_screenshots: %s could not be rendered\n", qPrintable(shot.Name));
      ++failures;
      continue;
    }
    ++written;
  }
  out << written << " screenshots in " << QDir(folder).absolutePath() << '\n';
  return failures == 0 ? 0 : 1;
}
