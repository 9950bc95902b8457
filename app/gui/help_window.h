// The help window: the program's help pages, HTML compiled into the program as Qt resources
// (":/help/<context>.html", the contents at ":/help/index.html"), in a browser that follows
// their links.
#pragma once

#include <QString>
#include <QTextBrowser>

// The context of the contents page.
inline constexpr int kHelpIndexContext = 0;

class THelpWindow : public QTextBrowser {
  Q_OBJECT

 public:
  explicit THelpWindow(QWidget* parent = nullptr);

  // The resource of `context`'s page.
  static QString PagePath(int context);
  // Shows the page of `context` (kHelpIndexContext: the contents) and brings the window up;
  // false, and nothing shown, when the program has no such page.
  bool ShowHelp(int context);
};
