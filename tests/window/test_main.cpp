// GoogleTest main for the window tests: a QApplication on the offscreen
// platform, in a Swedish locale (decimal comma) unless another is asked for.

#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

int main(int argc, char **argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const char *locale = std::getenv("VORTELIA_TEST_LOCALE");
  setenv("LC_ALL", locale != nullptr ? locale : "sv_SE.UTF-8", 1);
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
