/*
 * Starts external programs without waiting for them. TXdgOpenDesktop turns a file or address into
 * an argument vector, and SpawnDetached runs that vector with posix_spawnp and reaps the child on
 * a detached thread. Desktop() returns the installed IDesktop or a static xdg-open default.
 */
#include "platform/desktop.h"

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace kelvra {

namespace fs = std::filesystem;

namespace {

std::atomic<IDesktop*> g_desktop{nullptr};

}  // namespace

bool SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  // posix_spawnp takes non-const char pointers. The strings belong to argv and stay alive for the
  // whole call.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  // Nobody waits for the program; this thread keeps it from lingering as a zombie.
  std::thread([pid] {
    // The wait is retried when a signal interrupts it; any other error ends the thread.
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

std::vector<std::string> TXdgOpenDesktop::FileCommand(const fs::path& file) const {
  if (file.empty()) return {};
  std::error_code ec;
  // An absolute path starts with '/', so a file name beginning with '-' cannot reach the program
  // as an option.
  const fs::path absolute = fs::absolute(file, ec);
  if (ec) return {};
  return {program_, absolute.string()};
}

std::vector<std::string> TXdgOpenDesktop::UrlCommand(const std::string& url) const {
  if (url.empty() || url.front() == '-') return {};
  return {program_, url};
}

bool TXdgOpenDesktop::OpenFile(const fs::path& file) { return SpawnDetached(FileCommand(file)); }

bool TXdgOpenDesktop::OpenUrl(const std::string& url) { return SpawnDetached(UrlCommand(url)); }

IDesktop& Desktop() {
  static TXdgOpenDesktop fallback;
  IDesktop* current = g_desktop.load();
  return current != nullptr ? *current : fallback;
}

void SetDesktop(IDesktop* desktop) { g_desktop.store(desktop); }

}  // namespace kelvra
