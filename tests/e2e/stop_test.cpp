// A run ended from outside: SIGHUP (an ssh drop), SIGTERM, SIGQUIT, SIGINT, or a terminal
// that goes away without any signal reaching the program (a setsid start). Each saves what
// the quit saves (corrections of old contacts, the switches, the learned calls), leaves out
// the half-typed contact, gives the lock up and ends with the signal's status; nothing spins.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/reliability_support.h"

namespace kal::e2e::reliability {
namespace {

constexpr const char* kSetsid = "/usr/bin/setsid";
constexpr size_t kDistrictAt = 48;  // the district's length byte in a record; points follow
const std::string kInvalidMark = "\xFE\xFE";

// Three saved contacts, DBASE and CHK on, one call in the database.
void PrepareLog(const ScratchDir& dir) {
  WriteBytes(dir / "TEST.PAR", ParameterFile(/*dbaseOn=*/true));
  WriteBytes(dir / "TEST.LOG", Record(1, "YU1AA") + Record(2, "YU2BB") + Record(3, "YU3CC"));
  WriteBytes(dir / "CALLS.DAT", "YU1AA   AD\r\n");
}

// Changes that only the quit writes, then a contact half typed on the entry line: CHK off,
// a contact with a new call (learned by the database), contact 3 marked invalid with Alt-F8.
void ChangeWhatOnlyTheQuitSaves(Logger& logger, const ScratchDir& dir) {
  logger.Command("CHK");
  ASSERT_TRUE(logger.SavedContact(dir / "TEST.LOG", "YU7NEW")) << logger.Screen();
  logger.tmux.Send("\x1b[A\x1b[A");  // up to contact 3
  ASSERT_TRUE(logger.tmux.WaitForText("YU3CC", kWaitMs));
  logger.tmux.Send("\x1b[19;3~");  // Alt-F8
  ASSERT_TRUE(logger.tmux.WaitForText("■■", kWaitMs)) << logger.Screen();
  logger.tmux.Send("\x1b[B\x1b[B");  // down to the new line
  logger.tmux.Send("YU9HALF");
  ASSERT_TRUE(logger.tmux.WaitForText("YU9HALF", kWaitMs)) << logger.Screen();
}

// What the quit would have saved is on disk, and the half-typed contact is not.
void ExpectSavedAsAtQuit(const ScratchDir& dir) {
  const std::string log = ReadBytes(dir / "TEST.LOG");
  ASSERT_EQ(log.size(), 4 * kRecord);
  EXPECT_EQ(log.substr(2 * kRecord + kDistrictAt, 4), "\x02" + kInvalidMark + '\0')
      << "the invalid mark of contact 3 was lost";
  EXPECT_EQ(CallOf(log.substr(3 * kRecord)), "YU7NEW");
  EXPECT_EQ(log.find("YU9HALF"), std::string::npos);
  const std::string par = ReadBytes(dir / "TEST.PAR");
  EXPECT_TRUE(par.ends_with("\r\nTRUE\r\nFALSE\r\n")) << "the CHK switch was not saved: " << par;
  EXPECT_NE(ReadBytes(dir / "CALLS.DAT").find("YU7NEW"), std::string::npos);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// Nobody holds the lock any more.
bool LockIsFree(const ScratchDir& dir) {
  int fd = ::open((dir / "TEST.LCK").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, SavesWhatTheQuitSavesThenEndsWithTheSignalsStatus) {
  ScratchDir dir;
  PrepareLog(dir);
  Logger logger;
  ASSERT_TRUE(logger.Start(dir.path()));
  ASSERT_TRUE(logger.Open()) << logger.Screen();
  ChangeWhatOnlyTheQuitSaves(logger, dir);
  const int pid = logger.tmux.PanePid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, GetParam()), 0);
  EXPECT_EQ(logger.tmux.WaitForExit(kWaitMs), 128 + GetParam()) << logger.Screen();
  EXPECT_EQ(logger.tmux.PaneFormat("#{alternate_on}"), "0") << "terminal not restored";
  ExpectSavedAsAtQuit(dir);
  EXPECT_TRUE(LockIsFree(dir));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, ::testing::Values(SIGHUP, SIGTERM, SIGQUIT, SIGINT),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

// Started with setsid, the logger has the terminal without being in its session: when the
// terminal closes, no SIGHUP reaches it and reads only fail. It once spun on that, holding
// the lock; now it saves and ends as on SIGHUP.
TEST(TerminalGone, WithoutASignalTheRunSavesAndEndsAsOnHangUp) {
  // The logger, orphaned when its terminal's shell dies, becomes this process's child, so
  // that its exit status can be read.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  ScratchDir dir;
  PrepareLog(dir);
  auto logger = std::make_unique<Logger>();
  ASSERT_TRUE(logger->Start(dir.path(), {KALDERON_BINARY, "TEST"}, kSetsid));
  ASSERT_TRUE(logger->Open()) << logger->Screen();
  ChangeWhatOnlyTheQuitSaves(*logger, dir);
  const int pid = logger->tmux.PanePid();
  ASSERT_GT(pid, 0);
  logger.reset();  // the terminal emulator ends: the pseudo-terminal's master is closed

  int status = 0;
  bool ended = WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; });
  ASSERT_TRUE(ended) << "the logger did not end once its terminal was gone";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << "status " << status;
  ExpectSavedAsAtQuit(dir);
  EXPECT_TRUE(LockIsFree(dir));
}

}  // namespace
}  // namespace kal::e2e::reliability
