/*
 * Shared main for the test binaries: it makes a unique temporary folder, points KELVRA_HOME, the
 * XDG folders and TMPDIR into it, runs all tests and then deletes the folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace kelvra::test {
namespace {
fs::path g_home;
}

const fs::path& TestHome() { return g_home; }

fs::path MakeTestDir(const std::string& name) {
  fs::path dir = g_home / "t" / name;
  std::error_code ec;
  // Clears whatever an earlier test left under the same name; the error code keeps a missing
  // folder from throwing.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir;
}

}  // namespace kelvra::test

int main(int argc, char** argv) {
  std::string tmpl = (fs::temp_directory_path() / "kelvra-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place with a unique name; if it fails, no test runs and the
  // exit code is 99.
  if (!mkdtemp(tmpl.data())) return 99;
  kelvra::test::g_home = tmpl;
  const fs::path& home = kelvra::test::g_home;
  for (const char* sub : {"home", "config", "data", "runtime"}) fs::create_directories(home / sub);
  // XDG_RUNTIME_DIR is required to be accessible only to its owner.
  fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  setenv("KELVRA_HOME", (home / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
  // TMPDIR also points inside the folder, so temporary files go away with it at the end.
  setenv("TMPDIR", home.c_str(), 1);

  testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  fs::remove_all(home, ec);
  return rc;
}
