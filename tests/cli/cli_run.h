// Running kelvra-cli from a test: exit code, stdout and stderr apart.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_home.h"

namespace kelvra::test {

struct RunResult {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs the CLI through the shell with stderr sent to a file in the test home, because popen
// captures only stdout. args is shell text, so callers must quote paths themselves.
inline RunResult RunCli(const std::string& args) {
  const auto dir = TestHome();
  const std::string errFile = (dir / "cli-stderr.txt").string();
  const std::string cmd = std::string(KELVRA_CLI) + " " + args + " 2>" + errFile;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int status = pclose(p);
  std::ifstream in(errFile);
  std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A process that did not exit normally, such as one killed by a signal, reports -1.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, err};
}

// A path as one shell word.
inline std::string Quoted(const std::string& path) {
  std::string q = "'";
  // Each single quote closes the quoted word, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace kelvra::test
