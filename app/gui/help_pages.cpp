#include "app/gui/help_pages.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares its function in the enclosing namespace, so this stays at file scope.
static void RegisterHelpPages() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(help);
    return true;
  }();
  Q_UNUSED(registered);
}

QString HelpPagePath(int context) {
  RegisterHelpPages();
  return QStringLiteral(":/help/%1.html").arg(context);
}

QString HelpContentsPath() {
  RegisterHelpPages();
  return QStringLiteral(":/help/index.html");
}
