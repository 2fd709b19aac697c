// The real binary's command line and its refusal to run without a usable terminal.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_harness.h"

namespace kal::e2e {
namespace {

// Each test passes an argument list to RunKalderon, which starts the program in a terminal of its
// own, waits for it to end and hands back the exit status with the text on the screen. The tests
// judge both together: the status gives the kind of outcome and the text shows that it came about
// for the expected reason. Help and version end with 0, refused arguments with 2, and an unusable
// terminal with 1. No run depends on an earlier one.
constexpr int kTimeoutMs = 5000;

struct Finished {
  // An empty status equals no number, so a run that yields none fails the status comparison in its
  // test.
  std::optional<int> status;
  std::string screen;
};

// Runs the binary in a terminal tall enough for the whole --help text.
Finished RunKalderon(std::vector<std::string> args, std::string term = "tmux-256color",
                     std::string binary = KALDERON_BINARY, std::string lang = "C.UTF-8") {
  PtyHarness tmux;
  // An empty LC_ALL counts as unset, which leaves the choice of locale to LANG; a value there
  // would outrank LANG and defeat the "C" case.
  Launch launch{std::move(binary),
                std::move(args),
                {{"TERM", std::move(term)}, {"LANG", std::move(lang)}, {"LC_ALL", ""}}};
  launch.rows = 240;  // the whole --help text without scrolling
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void; after a failed
  // start the steps below still run.
  EXPECT_TRUE(tmux.Start(launch));
  Finished run;
  run.status = tmux.WaitForExit(kTimeoutMs);
  run.screen = tmux.ScreenText();
  return run;
}

TEST(CommandLine, HelpNamesTheFilesAndKeys) {
  Finished run = RunKalderon({"--help"});
  EXPECT_EQ(run.status, 0) << run.screen;
  for (const char* text :
       {"Usage: kalderon [LOGNAME]", "NAME.LOG", "NAME.PAR", "CALLS.DAT", "distr.dat", "NAME.FIL",
        "NAME.ADI", "NAME.CBR", "NAME.LCK", "Alt-F1", "type 80M or 40M", "80x25", "NO_COLOR",
        "Exit status", "--ptt-delay MS"}) {
    EXPECT_NE(run.screen.find(text), std::string::npos) << text << "\n" << run.screen;
  }
}

// The version's ß as the screen draws it: in UTF-8, or as the plain-ASCII drawing's B.
TEST(CommandLine, VersionInTheLocalesCharacters) {
  struct Case {
    std::string lang, shown;
  } cases[] = {{"C.UTF-8", "kalderon 3.3ß"}, {"C", "kalderon 3.3B"}};
  for (const Case& c : cases) {
    Finished run = RunKalderon({"--version"}, "tmux-256color", KALDERON_BINARY, c.lang);
    EXPECT_EQ(run.status, 0) << c.lang;
    std::string firstRow = run.screen.substr(0, run.screen.find('\n'));
    // The row is cut after its last non-blank character, so padding does not count. For a blank
    // row npos + 1 wraps to 0 and the comparison sees an empty string.
    EXPECT_EQ(firstRow.substr(0, firstRow.find_last_not_of(' ') + 1), c.shown) << c.lang;
  }
}

TEST(CommandLine, APttDelayOutsideItsRangeIsRefusedWithStatus2) {
  // One below the range, one above it, and a number within it that carries a unit.
  for (const char* value : {"-1", "2001", "50ms"}) {
    Finished run = RunKalderon({"--ptt-delay", value, "TEST"});
    EXPECT_EQ(run.status, 2) << value;
    EXPECT_NE(run.screen.find("--ptt-delay takes milliseconds from 0 to 2000"), std::string::npos)
        << value << "\n"
        << run.screen;
  }
}

TEST(CommandLine, UnknownOptionIsRefusedWithStatus2) {
  Finished run = RunKalderon({"--frobnicate"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.screen.find("unknown option '--frobnicate'"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("kalderon --help"), std::string::npos) << run.screen;
}

// Every usage error is one line and the pointer to --help, as GNU programs do, never the
// whole usage.
TEST(CommandLine, UsageErrorsAreOneLineAndThePointerToHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{"aa", "bb"}, "kalderon: extra operand 'bb'"},
      {{"--", "aa", "bb"}, "kalderon: extra operand 'bb'"},
      {{"aa", "--", "bb"}, "kalderon: extra operand 'bb'"},
      {{"--frobnicate"}, "kalderon: unknown option '--frobnicate'"},
      {{"--cq-repeat"}, "kalderon: --cq-repeat needs a value"},
  };
  for (const Case& c : cases) {
    Finished run = RunKalderon(c.args);
    EXPECT_EQ(run.status, 2) << run.screen;
    const size_t problem = run.screen.find(c.problem);
    // This must stop the test, since the position found is where the next search starts.
    ASSERT_NE(problem, std::string::npos) << run.screen;
    const size_t lineEnd = run.screen.find('\n', problem);
    ASSERT_NE(lineEnd, std::string::npos) << run.screen;
    // The pointer is 22 characters long and must begin right after the first line break behind the
    // problem, so a second line of explanation fails here.
    EXPECT_EQ(run.screen.substr(lineEnd + 1, 22), "Try 'kalderon --help'.") << run.screen;
    EXPECT_EQ(run.screen.find("Usage:"), std::string::npos) << run.screen;
  }
}

TEST(CommandLine, LogNameThatCannotFormFileNamesIsRefusedBeforeTheScreenStarts) {
  Finished run = RunKalderon({"../evil"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.screen.find("'../evil' cannot be a log name"), std::string::npos) << run.screen;
}

TEST(CommandLine, WithoutAUsableTerminalItSaysSoAndEnds) {
  struct Case {
    std::string term;
    std::vector<std::string> shellArgs;  // run through sh for redirections
    std::string message;
  } cases[] = {
      {"no-such-terminal-type", {}, "unknown terminal type 'no-such-terminal-type'"},
      {"dumb", {}, "the terminal 'dumb' cannot place the cursor"},
      {"tmux-256color",
       {"-c", std::string("exec '") + KALDERON_BINARY + "' </dev/null"},
       "standard input and output must be a terminal"},
  };
  // Without shellArgs the binary runs directly. Otherwise sh redirects only the input, so the
  // message still reaches the screen, and exec puts the program in the shell's place, making the
  // status its own.
  for (const Case& c : cases) {
    Finished run =
        c.shellArgs.empty() ? RunKalderon({}, c.term) : RunKalderon(c.shellArgs, c.term, "/bin/sh");
    EXPECT_EQ(run.status, 1) << c.term << "\n" << run.screen;
    EXPECT_NE(run.screen.find("kalderon: no usable terminal: " + c.message), std::string::npos)
        << run.screen;
  }
}

}  // namespace
}  // namespace kal::e2e
