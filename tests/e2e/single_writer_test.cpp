// One log, one writer: a second logger started on the same log in the same directory is
// refused at start-up with a clear message, the first goes on saving, and the lock dies with
// its holder however it ends.
#include <gtest/gtest.h>
#include <signal.h>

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

}  // namespace
}  // namespace kal::e2e::reliability
