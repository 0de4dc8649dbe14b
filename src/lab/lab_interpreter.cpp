/*
 * Runs a Lab script line by line against an ILabHost and reports how the run ended. TRun holds one
 * run's state: the LOOP and TRACE flags, a recorded failure, the current line and the benchmark
 * start. Each line is parsed, then Dispatch walks the host's command table and hands each row
 * whose keyword matches to the host or to RunControl. A failure is only recorded; Run checks for
 * it before the next line and after each pass, then ends the run and forgets the save choice.
 */
#include "lab/lab_interpreter.h"

#include <cstdio>
#include <filesystem>

#include "lab/lab_line.h"
#include "lab/lab_files.h"
#include "platform/dialogs.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// True only for a Yes in the box; callers treat that answer as ending the run.
bool AskAbort(const std::string& text, int type) {
  return ShowMsgBox("", "", text, type, mbYes | mbNo, kAutomaticDefault, 0) == mrYes;
}

class TRun {
 public:
  TRun(ILabHost& host, const TLabRunOptions& options) : host_(host), options_(options) {}

  // Buffers are emptied before the first line and again after the end, the second time keeping the
  // duplicate. Passes repeat only once a LOOP line has run.
  TLabRunReport Run(const std::vector<std::string>& lines) {
    host_.ClearBuffers(false);
    bool ended = false;
    while (!ended) {
      ++report_.Passes;
      for (size_t i = 0; i < lines.size() && !ended; ++i) {
        // Pending input is let through before every line, so StopRequested can see an Esc or a
        // click made during the previous line.
        for (int k = 0; k < 3; ++k) host_.ProcessMessages();
        if (failed_ || host_.StopRequested()) {
          Abort(failed_ ? TLabEnd::Failed : TLabEnd::Stopped);
          ended = true;
          break;
        }
        host_.MakeTrueColor();
        line_ = i + 1;
        ended = Dispatch(ParseLabLine(lines[i]));
      }
      // Catches a failure on the last line of a pass, since no following line would check it.
      if (!ended && failed_) {
        Abort(TLabEnd::Failed);
        ended = true;
      }
      if (ended || !loop_) break;
      // Example: with MaxPasses 3 and LOOP, the run ends as PassLimit after the third pass. With 0
      // it never ends here.
      if (options_.MaxPasses > 0 && report_.Passes >= options_.MaxPasses) {
        report_.End = TLabEnd::PassLimit;
        break;
      }
    }
    host_.ClearBuffers(true);
    host_.Repaint();
    return report_;
  }

 private:
  void Abort(TLabEnd end) {
    host_.SetStatus("Aborting.");
    host_.ForgetSaveChoice();
    report_.End = end;
  }

  // A Yes ends the run, loop and all.
  bool Answered(bool yes) {
    if (!yes) return false;
    host_.ForgetSaveChoice();
    report_.End = TLabEnd::Answered;
    return true;
  }

  void Fail(const std::string& error) {
    failed_ = true;
    report_.Error = error;
    report_.Line = line_;
  }

  // Every row whose keyword the line names runs, in table order. True ends the run.
  bool Dispatch(const TLabLine& line) {
    const size_t rows = host_.CommandCount();
    for (size_t row = 0; row < rows; ++row) {
      const TLabControl control = host_.CommandControl(row);
      // With TRACE on, every line stops at the Prompt row's place in table order and shows its
      // keyword, even a line whose keyword matches nothing.
      if (control == TLabControl::Prompt && trace_) {
        host_.Repaint();
        if (Answered(AskAbort(line.Keyword + "\n\n" + kAbortBatchText, mtWarning))) return true;
      }
      if (line.Keyword.empty() || host_.CommandKeyword(row) != line.Keyword) continue;
      if (control == TLabControl::None) {
        std::string error;
        switch (host_.RunCommand(row, line.Args, error)) {
          case TLabRunResult::Ran:
          case TLabRunResult::Skipped: break;
          case TLabRunResult::Unavailable: Fail(line.Keyword + ": not available yet"); break;
          case TLabRunResult::Failed: Fail(line.Keyword + ": " + error); break;
        }
        continue;
      }
      if (RunControl(control, line)) return true;
    }
    return false;
  }

  bool RunControl(TLabControl control, const TLabLine& line) {
    std::string error;
    const std::string keyword = line.Keyword;
    auto check = [&](bool ok) {
      if (!ok) Fail(keyword + ": " + error);
    };
    switch (control) {
      case TLabControl::None: break;
      // TickCount is in milliseconds, so BenchmarkEnd's difference feeds BenchmarkText directly.
      case TLabControl::BenchmarkStart: benchmarkStart_ = host_.TickCount(); break;
      case TLabControl::BenchmarkEnd:
        ShowMsgBox("", "", BenchmarkText(host_.TickCount() - benchmarkStart_), mtInformation, mbOK,
                   kAutomaticDefault, 0);
        break;
      case TLabControl::Reload:
        host_.ClearModified();
        check(host_.Reload(error));
        break;
      case TLabControl::NoModifyFlag: host_.ClearModified(); break;
      case TLabControl::Next: check(host_.StepBookmark(+1, error)); break;
      case TLabControl::Previous: check(host_.StepBookmark(-1, error)); break;
      case TLabControl::Prompt:
        host_.Repaint();
        return Answered(AskAbort(kAbortBatchText, mtWarning));
      case TLabControl::Trace: trace_ = true; break;
      case TLabControl::PromptString: return Answered(AskAbort(line.Text + "\n" + kAbortBatchText, mtWarning));
      case TLabControl::PromptNotFileString:
      case TLabControl::PromptHasFileString: {
        const std::string name = fs::path(host_.CurrentFile()).filename().string();
        // The match ignores case. Example: file "Cat.jpg" with text "cat" matches, so
        // PromptHasFileString asks and PromptNotFileString passes on silently.
        const bool has = UpperAscii(name).find(UpperAscii(line.Text)) != std::string::npos;
        const bool wantHas = control == TLabControl::PromptHasFileString;
        if (has != wantHas) break;
        return Answered(AskAbort(name + (wantHas ? " contains \"" : " does not contain \"") + line.Text + "\"\nAbort?",
                                 mtConfirmation));
      }
      case TLabControl::LoadFile: {
        host_.ClearModified();
        std::string path;
        if (!LoadFilePath(host_.CurrentFile(), line.Text, path, error)) {
          Fail(keyword + ": " + error);
          break;
        }
        // A file that is not there is passed over, as the script's author may expect.
        std::error_code ec;
        // LoadKeepingName runs only for an existing regular file; a failed existence check also
        // skips the load.
        if (fs::is_regular_file(path, ec)) check(host_.LoadKeepingName(path, error));
        break;
      }
      case TLabControl::Delete: {
        const std::string file = host_.CurrentFile();
        std::error_code ec;
        if (!file.empty() && fs::is_regular_file(file, ec)) check(host_.DeleteFile(file, error));
        break;
      }
      case TLabControl::Loop: loop_ = true; break;
      case TLabControl::Save: {
        // A bare "SAVE" line carries its whole text, so text equal to the keyword means no suffix.
        // "SAVE=_small" gives "_small".
        std::string suffix = UpperAscii(line.Text) == keyword ? std::string() : line.Text;
        if (!SaveSuffixAllowed(suffix)) {
          Fail(keyword + ": the suffix \"" + suffix + "\" would leave the picture's folder");
          break;
        }
        // A cancel returns false with an empty error: nothing is saved and the run goes on.
        if (host_.Save(suffix, error))
          report_.Saved = true;
        else if (!error.empty())
          Fail(keyword + ": " + error);
        break;
      }
      case TLabControl::ClearBuffers: host_.ClearBuffers(false); break;
      case TLabControl::TrueColor:
        host_.MakeTrueColor();
        host_.Repaint();
        break;
      case TLabControl::Refresh: host_.Repaint(); break;
    }
    return false;
  }

  ILabHost& host_;
  const TLabRunOptions options_;
  TLabRunReport report_;
  size_t line_ = 0;
  bool loop_ = false, trace_ = false, failed_ = false;
  uint64_t benchmarkStart_ = 0;
};

}  // namespace

// Example: 1250 ms becomes 1150 and reads "Done: 1.1s". A value of 150 ms is left as is and reads
// "Done: 0.1s". Tenths are truncated, not rounded.
std::string BenchmarkText(uint64_t t) {
  if (t > 200) t -= 100;
  char text[48];
  std::snprintf(text, sizeof text, "Done: %d.%ds", static_cast<int>(t / 1000), static_cast<int>((t % 1000) / 100));
  return text;
}

// The lines are held by value for the whole run, so Run's reference stays valid.
TLabRunReport RunLabScript(ILabHost& host, std::vector<std::string> lines, const TLabRunOptions& options) {
  return TRun(host, options).Run(lines);
}

}  // namespace kelvra
