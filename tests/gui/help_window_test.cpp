/*
 * Checks that ShowHelp loads the page PagePath names and makes the window visible, and that a
 * context without a page returns false and leaves it hidden, although PagePath still builds a path
 * for it.
 */
#include "app/gui/help_window.h"

#include <gtest/gtest.h>

namespace {

TEST(HelpWindowTest, ShowsThePagesTheProgramHas) {
  THelpWindow window;
  for (int context : {kHelpIndexContext, 240, 223, 293}) {
    EXPECT_TRUE(window.ShowHelp(context)) << context;
    EXPECT_EQ(window.source().toString(), "qrc" + THelpWindow::PagePath(context));
    EXPECT_FALSE(window.toPlainText().isEmpty()) << context;
    EXPECT_TRUE(window.isVisible());
  }
}

TEST(HelpWindowTest, AContextWithoutAPageShowsNothing) {
  THelpWindow window;
  EXPECT_FALSE(window.ShowHelp(4711));
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(THelpWindow::PagePath(4711), ":/help/4711.html");
  EXPECT_EQ(THelpWindow::PagePath(kHelpIndexContext), ":/help/index.html");
}

}  // namespace
