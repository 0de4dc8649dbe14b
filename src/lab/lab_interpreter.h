// The Lab interpreter: runs a script's lines on the host's picture, dispatching each
// line to every row of the command table whose keyword it names, in table order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "lab/lab_host.h"

namespace kelvra {

inline constexpr const char* kAbortBatchText = "Abort batch processing?";

// How a run ended.
enum class TLabEnd {
  Finished,  // after the last line (with LOOP: never, unless bounded)
  Answered,  // a question was answered Yes
  Stopped,   // Esc or a click on the picture
  Failed,    // a line failed; Error and Line say which
  PassLimit, // a LOOP reached TLabRunOptions::MaxPasses
};

struct TLabRunOptions {
  // The most passes a LOOP makes (0: until something stops it). Headless runs set it,
  // since nothing there can press Esc.
  int MaxPasses = 0;
};

struct TLabRunReport {
  TLabEnd End = TLabEnd::Finished;
  std::string Error;  // for Failed: what went wrong, naming the keyword
  size_t Line = 0;    // for Failed: the line, from 1
  int Passes = 0;
  bool Saved = false;  // a SAVE wrote the picture
};

// DoBatchImageProcess: runs lines (a copy: the caller may change its own text meanwhile).
// The caller sets the script flags (no undo copies, no questions, no recording).
TLabRunReport RunLabScript(ILabHost& host, std::vector<std::string> lines, const TLabRunOptions& options = {});

// "Done: 1.2s" for t milliseconds since BENCHMARK_START (less 100 above 200 ms).
std::string BenchmarkText(uint64_t milliseconds);

}  // namespace kelvra
