// The kalderon-judge program itself: its exit status and what it prints, on a simulated
// contest, with a file it refuses, with a wrong command line and with no logs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "judge/judge_fixture.h"

namespace kal::test {
namespace {

// The status stays -1 when the program did not exit by itself, for example when a signal ended it.
struct ProgramRun {
  int status = -1;
  std::string out, err;
};

// Runs the built program through the shell, with both output streams sent to files in the scratch
// directory. Each run overwrites those files, so a test must check one result's text from the
// returned copy.
class JudgeProgramTest : public JudgeTest {
 protected:
  ProgramRun Run(const std::string& args) {
    const std::string command = std::string(KALDERON_JUDGE) + " " + args + " >" +
                                (dir / "stdout").string() + " 2>" + (dir / "stderr").string();
    // This is a wait status, not the exit code, so it is decoded below before use.
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFileBytes(dir / "stdout");
    run.err = ReadFileBytes(dir / "stderr");
    return run;
  }
  std::string Places() { return (dir / "LOGS").string() + " " + (dir / "OUT").string(); }
};

// The runs go through the statuses in turn: 0 when all files are judged, 1 when some file is
// refused, 2 for a wrong command line, 3 when the logs cannot be read.
TEST_F(JudgeProgramTest, ExitStatusSaysWhetherEveryFileWasJudged) {
  SimulatorSettings settings;
  settings.entrants = 12;
  const SimulatedContest truth = SimulateContest(settings);
  WriteContestFiles(truth, (dir / "LOGS").string());
  const std::string periods = "--periods " + truth.periods + " ";
  ProgramRun run = Run(periods + Places());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("12 logs judged, 0 files refused"), std::string::npos) << run.out;
  // A wrong claimed score is only reported; the status above is still 0.
  EXPECT_NE(run.out.find(truth.wrongClaims.at(0) + ": claimed score"), std::string::npos);
  EXPECT_EQ(Findings(), truth.findings);

  WriteLog("README", "Logs of the 2026 contest\n");
  run = Run(periods + Places());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "kalderon-judge: refused " + (dir / "LOGS" / "README").string() +
                         ": no START-OF-LOG line, not a Cabrillo log\n");
  // The refused file changes nothing for the other logs, even with OUT left from the first run.
  EXPECT_EQ(Findings(), truth.findings);

  run = Run(Places());
  EXPECT_EQ(run.status, 2);
  // Searching backwards from position 0 tests the start of the text only, so more may follow the
  // message.
  EXPECT_EQ(run.err.rfind("kalderon-judge: --periods is required\n", 0), 0u) << run.err;

  run = Run(periods + (dir / "none").string() + " " + (dir / "OUT").string());
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.err.find("cannot read the logs"), std::string::npos) << run.err;

  run = Run("--version");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "kalderon-judge " + judge::VersionText() + "\n");
}

}  // namespace
}  // namespace kal::test
