// Crash safety: the real binary is killed with SIGKILL at seeded random moments of a contest,
// also in the middle of the rewrites at quit and of the PRINTLOG, ADIF and CALLS.DAT writes.
// After every kill the files must be whole: every contact saved before the kill intact, the
// log a whole number of records, the parameter file and CALLS.DAT the old or the new version,
// and the program must start again on them.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "e2e/reliability_support.h"

namespace kal::e2e::reliability {
namespace {

constexpr int kKills = 20;
constexpr int kStartRecords = 300;  // a longer log makes the rewrite at quit take longer
constexpr int kStartCalls = 3000;

// The parameter file is whole: its nine lines with the station header unchanged.
void ExpectWholeParameterFile(const std::string& text, const std::string& when) {
  const std::string header = "YU1ABC\r\nBC\r\nJOHN\r\nADDR\r\n\r\nB\r\n";
  ASSERT_EQ(text.rfind(header, 0), 0u) << when << ": parameter file damaged:\n" << text;
  std::string rest = text.substr(header.size());
  size_t ticksEnd = rest.find("\r\n");
  ASSERT_NE(ticksEnd, std::string::npos) << when;
  EXPECT_EQ(rest.find_first_not_of("0123456789"), ticksEnd) << when << ": " << rest;
  std::string switches = rest.substr(ticksEnd + 2);
  EXPECT_TRUE(switches == "TRUE\r\nTRUE\r\n" || switches == "FALSE\r\nTRUE\r\n")
      << when << ": switches " << switches;
}

constexpr const char* kStrace = "/usr/bin/strace";
constexpr int kDelayMicros = 40'000;

bool StraceWorks() {
  std::string probe = std::string(kStrace) + " -o /dev/null /bin/true >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// The logger's pid: the pane's program, or under strace that program's child.
int ProgramPid(Logger& logger, bool underStrace) {
  int pid = logger.tmux.PanePid();
  if (!underStrace || pid <= 0) return pid;
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                         "/children");
  int child = 0;
  children >> child;
  return child;
}

// Temporary files of rewrites that a kill left behind (removed here, counted).
int TemporaryFiles(const std::filesystem::path& dir) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().filename().string().find(".tmp") == std::string::npos) continue;
    ++n;
    std::filesystem::remove(entry.path());
  }
  return n;
}

TEST(CrashSafety, KilledAtRandomMomentsLeavesWholeFiles) {
  ScratchDir dir;
  std::string log;
  for (int i = 1; i <= kStartRecords; ++i) log += Record(i, "YU" + std::to_string(i % 10) + "OLD");
  WriteBytes(dir / "TEST.LOG", log);
  WriteBytes(dir / "TEST.PAR", ParameterFile(/*dbaseOn=*/true));
  std::string calls;
  for (int i = 0; i < kStartCalls; ++i) calls += "DB" + std::to_string(10000 + i) + " KB\r\n";
  WriteBytes(dir / "CALLS.DAT", calls);

  std::mt19937 random(20261221);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  int contact = 0;
  int inRewrite = 0;
  // Without strace the kills come at random delays only, and seldom inside a rewrite.
  const bool slowed = StraceWorks();
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const std::string logBefore = ReadBytes(dir / "TEST.LOG");
    const std::string parBefore = ReadBytes(dir / "TEST.PAR");
    const std::string callsBefore = ReadBytes(dir / "CALLS.DAT");

    Logger logger;
    if (slowed) {
      ASSERT_TRUE(logger.Start(dir.path(),
                               {"-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync,rename", "-e",
                                "inject=fsync,rename:delay_enter=" + std::to_string(kDelayMicros),
                                KALDERON_BINARY, "TEST"},
                               kStrace));
    } else {
      ASSERT_TRUE(logger.Start(dir.path()));
    }
    // The program starts again on what the last kill left.
    ASSERT_TRUE(logger.Open()) << logger.Screen();
    std::string saved = logBefore;
    for (int n = pick(3); n > 0; --n) {
      std::string call = "YU" + std::to_string(++contact) + "K";
      ASSERT_TRUE(logger.SavedContact(dir / "TEST.LOG", call)) << logger.Screen();
      saved = ReadBytes(dir / "TEST.LOG");
    }
    // The last action, during which the kill comes.
    std::string inFlight;
    switch (pick(6)) {
      case 0:
        inFlight = "YU" + std::to_string(++contact) + "K";
        logger.Contact(inFlight);
        break;
      case 1:
        logger.tmux.Send("PRINTLOG\rRIG\rANTENNA\r100\r45\r");
        break;
      case 2:
        logger.Command("ADIF");
        break;
      case 3:
        logger.Command("DBASE");  // switched off: CALLS.DAT is written back
        break;
      default:
        logger.Quit();  // the rewrites of the parameter file, the log and CALLS.DAT
        break;
    }
    // Under strace every flush and rename takes kDelayMicros longer, so a kill within a few
    // of them lands inside the rewrites: before, between and after the flush and the rename.
    std::this_thread::sleep_for(
        std::chrono::microseconds(pick(slowed ? 10 * kDelayMicros : 40'000)));
    int pid = ProgramPid(logger, slowed);
    if (pid > 0) ::kill(pid, SIGKILL);  // 0: the program has ended already (its quit was quick)
    std::optional<int> status = logger.tmux.WaitForExit(kWaitMs);
    ASSERT_TRUE(status.has_value()) << logger.Screen();
    // Counted once the program is gone: a system call under way at the kill still finishes.
    int leftovers = TemporaryFiles(dir.path());
    inRewrite += leftovers > 0 ? 1 : 0;
    EXPECT_TRUE(*status == 137 || *status == 0) << "exit status " << *status;

    const std::string logAfter = ReadBytes(dir / "TEST.LOG");
    ASSERT_EQ(logAfter.size() % kRecord, 0u) << "log of " << logAfter.size() << " bytes";
    ASSERT_GE(logAfter.size(), saved.size());
    EXPECT_EQ(logAfter.substr(0, saved.size()), saved) << "a saved contact was damaged";
    if (logAfter.size() > saved.size()) {
      ASSERT_EQ(logAfter.size(), saved.size() + kRecord);
      EXPECT_EQ(CallOf(logAfter.substr(saved.size())), inFlight);
    }
    const std::string parAfter = ReadBytes(dir / "TEST.PAR");
    if (parAfter != parBefore) ExpectWholeParameterFile(parAfter, "after the kill");
    // CALLS.DAT: the old version, or the new one that adds the calls learned in this run.
    const std::string callsAfter = ReadBytes(dir / "CALLS.DAT");
    EXPECT_EQ(callsAfter.rfind(callsBefore, 0), 0u) << "CALLS.DAT lost entries";
    EXPECT_TRUE(callsAfter.empty() || callsAfter.ends_with("\r\n")) << "CALLS.DAT cut short";
    // A killed run kept DBASE on in its parameter file unless its quit completed.
    if (parAfter.find("FALSE\r\nTRUE") != std::string::npos) {
      WriteBytes(dir / "TEST.PAR", ParameterFile(true));
    }
  }
  RecordProperty("killsDuringARewrite", inRewrite);
  std::printf("%d of %d kills came in the middle of a rewrite%s\n", inRewrite, kKills,
              slowed ? "" : " (strace unusable: random delays only)");
  // Finally a clean run over everything the kills left.
  Logger logger;
  ASSERT_TRUE(logger.Start(dir.path()));
  ASSERT_TRUE(logger.Open()) << logger.Screen();
  logger.Quit();
  EXPECT_EQ(logger.tmux.WaitForExit(kWaitMs), 0) << logger.Screen();
  EXPECT_EQ(SizeOf(dir / "TEST.LOG") % kRecord, 0u);
  ExpectWholeParameterFile(ReadBytes(dir / "TEST.PAR"), "after the last quit");
}

}  // namespace
}  // namespace kal::e2e::reliability
