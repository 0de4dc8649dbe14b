// kelvra-cli paths: where this user's settings and data live and where the
// program reads its help pages from, so an installed copy can be checked.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "platform/folders.h"
#include "platform/settings_store.h"

namespace kelvra::cli {

namespace fs = std::filesystem;

int RunPaths(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fputs("usage: kelvra-cli paths\n", stderr);
    return 2;
  }
  const fs::path help = ResourceFolder() / "help";
  std::error_code ec;
  const bool found = fs::is_regular_file(help / "index.html", ec);
  std::printf("settings  %s\n", TSettingsStore::DefaultFile().c_str());
  std::printf("data      %s\n", ProgramFolder().c_str());
  std::printf("help      %s%s\n", help.c_str(), found ? "" : "  (missing)");
  return found ? 0 : 1;
}

}  // namespace kelvra::cli
