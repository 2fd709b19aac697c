// The real binary's command line and its refusal to run without a usable terminal.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_harness.h"

namespace kal::e2e {
namespace {

constexpr int kTimeoutMs = 5000;

struct Finished {
  std::optional<int> status;
  std::string screen;
};

// Runs the binary in a terminal tall enough for the whole --help text.
Finished RunKalderon(std::vector<std::string> args, std::string term = "tmux-256color",
                     std::string binary = KALDERON_BINARY) {
  PtyHarness tmux;
  Launch launch{
      std::move(binary), std::move(args), {{"TERM", std::move(term)}, {"LANG", "C.UTF-8"}}};
  launch.rows = 150;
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
        "NAME.ADI", "NAME.CBR", "Alt-F1", "Esc and then F1", "80x25"}) {
    EXPECT_NE(run.screen.find(text), std::string::npos) << text << "\n" << run.screen;
  }
}

TEST(CommandLine, VersionInUtf8) {
  Finished run = RunKalderon({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.screen.find("kalderon 3.3ß"), std::string::npos) << run.screen;
}

TEST(CommandLine, UnknownOptionIsRefusedWithStatus2) {
  Finished run = RunKalderon({"--frobnicate"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.screen.find("unknown option '--frobnicate'"), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("kalderon --help"), std::string::npos) << run.screen;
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
