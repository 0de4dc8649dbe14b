/*
 * Starts a program with posix_spawnp, with its standard input, output and error opened on
 * /dev/null, then polls waitpid every 10 ms until the program ends or the time runs out. Exit
 * status 127, death by a signal and wait failures all come back as kProgramNotStarted. A program
 * that runs too long is killed and reaped before kProgramTimedOut is returned.
 */
#include "platform/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace kelvra {

int RunProgram(const std::vector<std::string>& argv, int timeoutMs) {
  if (argv.empty() || argv[0].empty()) return kProgramNotStarted;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return kProgramNotStarted;

  // Polled, so a program that hangs cannot hang the caller.
  for (int waited = 0;; waited += 10) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status)) {
        // posix_spawnp reports a missing program through the child's exit status 127.
        return WEXITSTATUS(status) == 127 ? kProgramNotStarted : WEXITSTATUS(status);
      }
      return kProgramNotStarted;
    }
    if (r < 0 && errno != EINTR) return kProgramNotStarted;
    // waited counts 10 ms sleeps, not clock time, so the default 10000 ms gives about 1000 polls
    // plus whatever time passes between them.
    if (waited >= timeoutMs) {
      kill(pid, SIGKILL);
      // Reaping the killed child keeps it from staying behind as a zombie.
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      return kProgramTimedOut;
    }
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace kelvra
