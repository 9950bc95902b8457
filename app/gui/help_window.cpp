/*
 * Turns a help context into a resource path and loads that page into a reusable browser window,
 * once the page is known to exist.
 */
#include "app/gui/help_window.h"

#include <QFile>
#include <QUrl>

#include "app/gui/help_pages.h"

THelpWindow::THelpWindow(QWidget* parent) : QTextBrowser(parent) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowFlag(Qt::Window);
  setWindowTitle(QStringLiteral("TREVISK Help"));
  setOpenExternalLinks(true);
  resize(640, 560);
}

QString THelpWindow::PagePath(int context) {
  return context == kHelpIndexContext ? HelpContentsPath() : HelpPagePath(context);
}

bool THelpWindow::ShowHelp(int context) {
  const QString path = PagePath(context);
  if (!QFile::exists(path)) return false;
  // QFile takes the bare path, a QUrl needs the scheme: ":/help/240.html" becomes
  // "qrc:/help/240.html".
  setSource(QUrl(QStringLiteral("qrc") + path));
  show();
  raise();
  activateWindow();
  return true;
}
