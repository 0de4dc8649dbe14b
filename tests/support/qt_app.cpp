/*
 * Creates the process's single QApplication on first use and deletes it from a gtest global
 * environment's TearDown, which runs after all tests.
 */
#include "support/qt_app.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace kelvra::test {
namespace {

QApplication* g_app = nullptr;

class QtAppEnvironment : public testing::Environment {
 public:
  void TearDown() override {
    delete g_app;
    g_app = nullptr;
  }
};

[[maybe_unused]] testing::Environment* const g_env = testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace

QApplication& QtApp() {
  if (g_app == nullptr) {
    // These are static because QApplication keeps references to argc and argv for as long as it
    // exists.
    static int argc = 1;
    static char name[] = "kelvra-test";
    static char* argv[] = {name, nullptr};
    g_app = new QApplication(argc, argv);
  }
  return *g_app;
}

}  // namespace kelvra::test
