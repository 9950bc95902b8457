#include "app/gui/help_pages.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest/QTest>

namespace {

// Every help context number the program uses: the menu commands' help column, the commands
// without a menu item (203, 277, 278, Close all), the Help menu's topics and tutorial, and the
// option dialogs' contexts.
const int kMenuContexts[] = {206, 207, 316, 208, 209, 230, 245, 246, 231, 247, 256, 248, 210, 211,
                             249, 250, 251, 252, 253, 254, 255, 265, 305, 304, 300, 212, 215, 216,
                             217, 218, 315, 219, 214, 220, 307, 309, 308, 222, 223, 261, 262, 263,
                             257, 264, 310, 311, 312, 313, 314, 306, 290, 291, 292};
const int kOtherContexts[] = {301, 302, 303, 293, 240, 241, 242, 243, 244};
const int kDialogContexts[] = {100, 101, 102, 103, 105, 106, 107, 108, 258, 259,
                               260, 294, 295, 296, 297, 317, 318, 319};

std::vector<int> AllContexts() {
  std::vector<int> contexts;
  for (const auto& list : {std::vector<int>(std::begin(kMenuContexts), std::end(kMenuContexts)),
                           std::vector<int>(std::begin(kOtherContexts), std::end(kOtherContexts)),
                           std::vector<int>(std::begin(kDialogContexts), std::end(kDialogContexts))})
    contexts.insert(contexts.end(), list.begin(), list.end());
  return contexts;
}

QString Read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// The file names of every page in the resources, ":/help/" left off.
QStringList PageNames() {
  HelpContentsPath();  // registers the pages
  QStringList names;
  QDirIterator it(":/help", {"*.html"});
  while (it.hasNext()) names << it.next().mid(QStringLiteral(":/help/").size());
  names.sort();
  return names;
}

TEST(HelpPagesTest, EveryContextHasAPageWithATitleAndText) {
  for (int context : AllContexts()) {
    SCOPED_TRACE(context);
    EXPECT_EQ(HelpPagePath(context), QStringLiteral(":/help/%1.html").arg(context));
    const QString html = Read(HelpPagePath(context));
    ASSERT_FALSE(html.isEmpty());
    QTextDocument document;
    document.setHtml(html);
    EXPECT_FALSE(document.metaInformation(QTextDocument::DocumentTitle).isEmpty());
    // More than a heading and the link back: a page that says something.
    EXPECT_GT(document.toPlainText().size(), 100);
  }
}

TEST(HelpPagesTest, EveryPageIsOneOfTheContextsOrTheContents) {
  QSet<QString> expected{"index.html"};
  for (int context : AllContexts()) expected.insert(QStringLiteral("%1.html").arg(context));
  const QStringList names = PageNames();
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()), expected);
}

TEST(HelpPagesTest, EveryLinkResolvesToAPageAndItsAnchor) {
  static const QRegularExpression link(QStringLiteral("<a href=\"([^\"#]*)(?:#([^\"]*))?\""));
  int links = 0;
  for (const QString& name : PageNames()) {
    const QString html = Read(":/help/" + name);
    for (auto match = link.globalMatch(html); match.hasNext();) {
      const auto m = match.next();
      SCOPED_TRACE((name + " -> " + m.captured(0)).toStdString());
      const QString target = m.captured(1).isEmpty() ? name : m.captured(1);
      // Pages link by file name only: nothing outside the program's own pages.
      EXPECT_FALSE(target.contains(':') || target.contains('/'));
      const QString page = Read(":/help/" + target);
      ASSERT_FALSE(page.isEmpty());
      if (!m.captured(2).isEmpty()) {
        EXPECT_TRUE(page.contains(QStringLiteral("name=\"%1\"").arg(m.captured(2))));
      }
      ++links;
    }
    EXPECT_FALSE(html.contains("<script", Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains("<img", Qt::CaseInsensitive));
  }
  EXPECT_GT(links, 0);
}

TEST(HelpPagesTest, TheContentsLinkToEveryPageAndEveryPageBackToThem) {
  const QString contents = Read(HelpContentsPath());
  for (const QString& name : PageNames()) {
    if (name == "index.html") continue;
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(contents.contains(QStringLiteral("href=\"%1\"").arg(name)));
    EXPECT_TRUE(Read(":/help/" + name).contains("href=\"index.html\""));
  }
}

TEST(HelpPagesTest, ABrowserFollowsALinkFromTheContents) {
  QTextBrowser browser;
  browser.setSource(QUrl("qrc" + HelpContentsPath()));
  EXPECT_EQ(browser.documentTitle(), "TREVISK Help");
  browser.show();
  // The keyboard's way to a link: Tab to the first one (the tutorial), Enter to follow it.
  QTest::keyClick(&browser, Qt::Key_Tab);
  QTest::keyClick(&browser, Qt::Key_Return);
  EXPECT_EQ(browser.source().toString(), "qrc:/help/244.html");
  EXPECT_EQ(browser.documentTitle(), "Tutorial");
}

}  // namespace
