// One log, one writer: a second logger started on the same log in the same directory is
// refused at start-up with a clear message, the first goes on saving, and the lock dies with
// its holder however it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "e2e/reliability_support.h"

namespace kal::e2e::reliability {
namespace {

constexpr const char* kRefusal =
    "Runtime error 005 at start-up: TEST is open in another kalderon (TEST.LCK).";

TEST(SingleWriter, SecondLoggerOnTheSameLogIsRefused) {
  ScratchDir dir;
  WriteBytes(dir / "TEST.PAR", ParameterFile(false));
  Logger first;
  ASSERT_TRUE(first.Start(dir.path()));
  ASSERT_TRUE(first.Open()) << first.Screen();
  ASSERT_TRUE(first.SavedContact(dir / "TEST.LOG", "YU1AA"));

  {
    Logger second;
    ASSERT_TRUE(second.Start(dir.path(), {"test"}));  // the same log, typed in lower case
    EXPECT_EQ(second.tmux.WaitForExit(kWaitMs), 5);
    std::string screen = second.Screen();
    EXPECT_NE(screen.find(kRefusal), std::string::npos) << screen;
    EXPECT_EQ(second.tmux.PaneFormat("#{alternate_on}"), "0") << "terminal not restored";
  }
  // Another log in the same directory is no conflict.
  {
    Logger other;
    WriteBytes(dir / "OTHER.PAR", ParameterFile(false));
    ASSERT_TRUE(other.Start(dir.path(), {"OTHER"}));
    EXPECT_TRUE(other.Open()) << other.Screen();
    other.Quit();
    EXPECT_EQ(other.tmux.WaitForExit(kWaitMs), 0);
  }
  // The first logger is undisturbed and still saves.
  ASSERT_TRUE(first.SavedContact(dir / "TEST.LOG", "YU2BB")) << first.Screen();
  EXPECT_EQ(SizeOf(dir / "TEST.LOG"), 2 * kRecord);

  // Killed without any clean-up, it leaves no lock behind.
  int pid = first.tmux.PanePid();
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGKILL);
  ASSERT_TRUE(first.tmux.WaitForExit(kWaitMs).has_value());
  Logger again;
  ASSERT_TRUE(again.Start(dir.path()));
  ASSERT_TRUE(again.Open()) << again.Screen();
  EXPECT_NE(again.Screen().find("YU2BB"), std::string::npos);
  again.Quit();
  EXPECT_EQ(again.tmux.WaitForExit(kWaitMs), 0);
  EXPECT_EQ(SizeOf(dir / "TEST.LOG"), 2 * kRecord);
}

// A second logger locks whatever is under NAME.LCK: deleting the file under a running logger
// once let a second one start on the log. The first makes and locks it again at once.
TEST(SingleWriter, DeletedLockFileIsLockedAgainAndStillKeepsASecondLoggerOff) {
  ScratchDir dir;
  WriteBytes(dir / "TEST.PAR", ParameterFile(false));
  Logger first;
  ASSERT_TRUE(first.Start(dir.path()));
  ASSERT_TRUE(first.Open()) << first.Screen();
  ASSERT_TRUE(first.SavedContact(dir / "TEST.LOG", "YU1AA"));
  ASSERT_TRUE(std::filesystem::remove(dir / "TEST.LCK"));
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir / "TEST.LCK"); }));

  Logger second;
  ASSERT_TRUE(second.Start(dir.path()));
  EXPECT_EQ(second.tmux.WaitForExit(kWaitMs), 5);
  EXPECT_NE(second.Screen().find(kRefusal), std::string::npos) << second.Screen();
  ASSERT_TRUE(first.SavedContact(dir / "TEST.LOG", "YU2BB")) << first.Screen();
  first.Quit();
  EXPECT_EQ(first.tmux.WaitForExit(kWaitMs), 0) << first.Screen();
  EXPECT_EQ(SizeOf(dir / "TEST.LOG"), 2 * kRecord);
}

// When a second logger got in before the first looked again (here the first is stopped
// meanwhile), the first ends with the report as it goes on and writes nothing more: it once
// saved its next contact over the second's.
TEST(SingleWriter, LoggerWhoseLockFileWasTakenOverStopsBeforeWritingAgain) {
  ScratchDir dir;
  WriteBytes(dir / "TEST.PAR", ParameterFile(false));
  Logger first;
  ASSERT_TRUE(first.Start(dir.path()));
  ASSERT_TRUE(first.Open()) << first.Screen();
  ASSERT_TRUE(first.SavedContact(dir / "TEST.LOG", "YU1AA"));
  const int pid = first.tmux.PanePid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(std::filesystem::remove(dir / "TEST.LCK"));

  Logger second;
  ASSERT_TRUE(second.Start(dir.path()));
  ASSERT_TRUE(second.Open()) << second.Screen();
  ASSERT_TRUE(second.SavedContact(dir / "TEST.LOG", "YU9ZZ")) << second.Screen();
  const std::string par = ReadBytes(dir / "TEST.PAR");

  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  first.Contact("YU2BB");  // typed as the first wakes: never saved
  EXPECT_EQ(first.tmux.WaitForExit(kWaitMs), 5);
  const std::string report =
      "Runtime error 005 at lock: TEST.LCK was replaced, TEST may be open elsewhere.";
  EXPECT_NE(first.Screen().find(report), std::string::npos) << first.Screen();
  EXPECT_EQ(ReadBytes(dir / "TEST.PAR"), par);

  ASSERT_TRUE(second.SavedContact(dir / "TEST.LOG", "YU8YY")) << second.Screen();
  second.Quit();
  EXPECT_EQ(second.tmux.WaitForExit(kWaitMs), 0) << second.Screen();
  const std::string log = ReadBytes(dir / "TEST.LOG");
  ASSERT_EQ(log.size(), 3 * kRecord);
  EXPECT_EQ(CallOf(log.substr(0, kRecord)), "YU1AA");
  EXPECT_EQ(CallOf(log.substr(kRecord, kRecord)), "YU9ZZ");
  EXPECT_EQ(CallOf(log.substr(2 * kRecord, kRecord)), "YU8YY");
}

}  // namespace
}  // namespace kal::e2e::reliability
