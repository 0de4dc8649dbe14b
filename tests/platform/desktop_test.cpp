/*
 * Tests how TXdgOpenDesktop turns a file or URL into an argument vector for an opener program, and
 * how the process-wide desktop object can be swapped out. It also tests how RunProgram reports an
 * exit status, a missing program and a timeout. Each command is a vector holding one element per
 * argument, with no shell involved.
 */
#include "platform/desktop.h"
#include "platform/run_program.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

TEST(Desktop, TargetsTravelAsOneArgumentThatIsNeverAnOption) {
  const TXdgOpenDesktop desktop;
  const std::string cwd = fs::current_path().string();
  EXPECT_EQ(desktop.FileCommand("/pics/a b;c.jpg"), (Args{"xdg-open", "/pics/a b;c.jpg"}));
  // A relative name that starts with a dash is made absolute against the current folder, so the
  // opener cannot read it as an option.
  EXPECT_EQ(desktop.FileCommand("-rf"), (Args{"xdg-open", cwd + "/-rf"}));
  EXPECT_EQ(desktop.FileCommand(""), Args{});
  EXPECT_EQ(desktop.UrlCommand("https://example.org/?q=$(x)&r=`y`"),
            (Args{"xdg-open", "https://example.org/?q=$(x)&r=`y`"}));
  // A URL that starts with a dash is refused outright, giving an empty command.
  EXPECT_EQ(desktop.UrlCommand("--help"), Args{});
  EXPECT_EQ(desktop.UrlCommand(""), Args{});
  // The constructor argument replaces the program name at the front of the command.
  EXPECT_EQ(TXdgOpenDesktop("my-open").UrlCommand("file:///x"), (Args{"my-open", "file:///x"}));
}

TEST(Desktop, RefusedTargetsStartNothing) {
  TXdgOpenDesktop desktop("kelvra-no-such-program");
  EXPECT_FALSE(desktop.OpenUrl("--help"));
  // An empty argument vector starts nothing and returns false.
  EXPECT_FALSE(SpawnDetached({}));
}

TEST(Desktop, ProcessInstanceCanBeReplaced) {
  class TFake : public IDesktop {
   public:
    bool OpenFile(const fs::path&) override { return true; }
    bool OpenUrl(const std::string&) override { return true; }
  } fake;
  EXPECT_NE(dynamic_cast<TXdgOpenDesktop*>(&Desktop()), nullptr);
  SetDesktop(&fake);
  EXPECT_EQ(&Desktop(), &fake);
  // Passing nullptr puts the default TXdgOpenDesktop back in place.
  SetDesktop(nullptr);
  EXPECT_NE(dynamic_cast<TXdgOpenDesktop*>(&Desktop()), nullptr);
}

// Arguments reach the program one by one, as given: test(1) compares them.
TEST(RunProgram, ExitStatusMissingProgramAndTimeout) {
  struct Case {
    std::vector<std::string> Argv;
    int Status;
  };
  const Case cases[] = {
      {{"test", "a b", "=", "a b"}, 0},
      {{"test", "a b", "=", "a"}, 1},
      {{"test", "$HOME", "=", "$HOME"}, 0},  // no shell expands anything
      {{"kelvra-no-such-program"}, kProgramNotStarted},
      {{}, kProgramNotStarted},
  };
  for (const Case& c : cases) EXPECT_EQ(RunProgram(c.Argv), c.Status) << (c.Argv.empty() ? "" : c.Argv[0]);
  // The second argument is a time limit; "sleep 5" outlasts a limit of 100 and is reported as
  // timed out.
  EXPECT_EQ(RunProgram({"sleep", "5"}, 100), kProgramTimedOut);
}

}  // namespace
}  // namespace kelvra
