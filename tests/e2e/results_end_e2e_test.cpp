// The end of a run with --results in the real binary, whatever the sponsor's server does:
// nothing listening on its port, or a server that accepts the connection and never says a
// word. Every way out (no usable terminal, Ctrl-C at the log name prompt, QUIT) ends within
// the time the end of the run waits at most for the last score.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "e2e/reliability_support.h"
#include "rigctld_process.h"

namespace kal::e2e {
namespace {

constexpr int kTimeoutMs = 10000;
// The end of the run waits at most 3 s for the last score; a loaded machine gets a second
// more to end the process and for the harness to see it.
constexpr int kEndMs = 3000;
constexpr int kSlackMs = 1000;

using reliability::ScratchDir;
using reliability::WriteBytes;

enum class Way { NoTerminal, CtrlCAtNamePrompt, Quit };

struct DeadServer {
  std::string name;
  std::string url;
};

class ResultsEnd : public ::testing::TestWithParam<Way> {
 protected:
  // The two kinds of dead server: a port nothing listens on, and one that accepts and stays
  // silent.
  std::vector<DeadServer> Servers() {
    return {{"nothing listening",
             "nats://127.0.0.1:" + std::to_string(test::FreeLoopbackPort()) + "/kalderon.live"},
            {"accepts and stays silent", "nats://" + silent.Address() + "/kalderon.live"}};
  }
  Launch LaunchFor(Way way, const std::string& url) const {
    std::vector<std::string> args = {"--results", url};
    if (way == Way::Quit) args.push_back("TEST");
    Launch launch{KALDERON_BINARY, args, {{"TERM", "tmux-256color"}, {"LANG", "C.UTF-8"}}};
    if (way == Way::NoTerminal) {
      // Standard input is no terminal: the program says so and ends.
      std::string command = "exec '" + std::string(KALDERON_BINARY) + "'";
      for (const std::string& arg : args) command += " '" + arg + "'";
      launch.binary = "/bin/sh";
      launch.args = {"-c", command + " </dev/null"};
    }
    launch.workingDir = scratch.path().string();
    return launch;
  }
  // Brings the program to the way out and takes it; the time from then to the program's end.
  std::chrono::milliseconds TakeWayOut(PtyHarness& run, Way way, int& status) {
    if (way == Way::CtrlCAtNamePrompt) {
      EXPECT_TRUE(run.WaitForText("Enter file name (max. 8 char) : ", kTimeoutMs))
          << run.ScreenText();
    } else if (way == Way::Quit) {
      for (const char* shown : {"H E L P", "TIME OK?"}) {
        EXPECT_TRUE(reliability::CloseWithEsc(run, shown, kTimeoutMs));
      }
      run.Send("QUIT\r");
      EXPECT_TRUE(run.WaitForText("Are you sure ?  (Y/N)", kTimeoutMs)) << run.ScreenText();
    }
    const auto start = std::chrono::steady_clock::now();
    if (way == Way::CtrlCAtNamePrompt) run.Send("\x03");
    if (way == Way::Quit) run.Send("y");
    status = run.WaitForExit(kEndMs + kSlackMs).value_or(-1);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
  }

  ScratchDir scratch;
  test::SilentListener silent;
};

TEST_P(ResultsEnd, EndsInTimeWhetherTheServerIsMissingOrSilent) {
  const Way way = GetParam();
  const int expected = way == Way::NoTerminal ? 1 : 0;
  for (const DeadServer& server : Servers()) {
    SCOPED_TRACE(server.name);
    if (way == Way::Quit) {
      WriteBytes(scratch.path() / "TEST.PAR", reliability::ParameterFile(false));
    }
    PtyHarness run;
    ASSERT_TRUE(run.Start(LaunchFor(way, server.url)));
    int status = -1;
    const std::chrono::milliseconds took = TakeWayOut(run, way, status);
    EXPECT_EQ(status, expected) << run.ScreenText();
    EXPECT_LT(took.count(), kEndMs + kSlackMs) << run.ScreenText();
    if (way == Way::Quit) {
      EXPECT_EQ(std::filesystem::file_size(scratch.path() / "TEST.LOG"), 0u);
    }
    run.EndProcesses();
  }
}

std::string WayName(const ::testing::TestParamInfo<Way>& info) {
  switch (info.param) {
    case Way::NoTerminal:
      return "NoTerminal";
    case Way::CtrlCAtNamePrompt:
      return "CtrlCAtNamePrompt";
    case Way::Quit:
      return "Quit";
  }
  return "";
}

INSTANTIATE_TEST_SUITE_P(Ways, ResultsEnd,
                         ::testing::Values(Way::NoTerminal, Way::CtrlCAtNamePrompt, Way::Quit),
                         WayName);

}  // namespace
}  // namespace kal::e2e
