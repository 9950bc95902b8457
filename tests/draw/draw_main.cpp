// The drawing tests' main: the tests draw text, which needs a QGuiApplication (on the offscreen
// platform, which ctest chooses for them). Listing the tests needs none, and the build lists them
// where there may be no platform at all.
#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  QGuiApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
