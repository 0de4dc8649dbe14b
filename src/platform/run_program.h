// Running an outside program to its end, with an argument list and never a shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelvra {

inline constexpr int kProgramNotStarted = -1;
inline constexpr int kProgramTimedOut = -2;

// Starts argv[0] (searched in PATH) with the rest as its arguments, its output thrown
// away, and waits for it: its exit status, kProgramNotStarted, or kProgramTimedOut
// after timeoutMs (it is then killed).
int RunProgram(const std::vector<std::string>& argv, int timeoutMs = 10000);

// The runner commands take, so tests can give their own.
using TProgramRunner = std::function<int(const std::vector<std::string>& argv)>;

}  // namespace kelvra
