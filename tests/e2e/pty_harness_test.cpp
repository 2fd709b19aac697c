// The terminal harness itself: it reads a program's exit whatever state the program left the
// terminal in, and it leaves nothing behind: no file, no process.
#include "e2e/pty_harness.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kal::e2e {
namespace {

constexpr int kTimeoutMs = 10000;

Launch Shell(const std::string& script) {
  return Launch{"/bin/sh", {"-c", script}, {{"TERM", "tmux-256color"}}};
}

// A killed program leaves the terminal as it was at that moment: the exit is still read.
TEST(PtyHarness, ExitIsReadWhateverStateTheProgramLeftTheTerminalIn) {
  struct Case {
    const char* what;
    const char* script;
  } cases[] = {
      // The shell's own "Killed" comes first: with the cursor at column 71 it ends at 77.
      {"cursor at column 71, no CR added to LF", "stty -onlcr; printf '\\033[5;71H'"},
      {"cursor at column 77, no CR added to LF", "stty -onlcr; printf '\\033[5;77H'"},
      {"in the middle of an escape sequence", "printf '\\033[12;'"},
      {"line-drawing characters selected", "printf '\\033(0\\016'"},
      {"at the bottom right of a scroll region", "printf '\\033[7;17r\\033[17;80H'"},
  };
  for (const Case& c : cases) {
    PtyHarness tmux;
    ASSERT_TRUE(tmux.Start(Shell(std::string(c.script) + "; kill -9 $$")));
    EXPECT_EQ(tmux.WaitForExit(kTimeoutMs), 137) << c.what << "\n" << tmux.ScreenText();
  }
}

// A pidfd of a process, to see it end without mistaking another process for it.
int PidFd(int pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
bool HasEnded(int pidFd) {
  pollfd p{pidFd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

// The harness's directory (socket, configuration, recording) goes, and every process that
// ran under its tmux server ends, even those that ignore the hang-up.
TEST(PtyHarness, LeavesNoFileAndNoProcessBehind) {
  std::string dir;
  std::vector<int> pidFds;
  {
    PtyHarness tmux;
    dir = tmux.Directory();
    ASSERT_TRUE(tmux.Start(Shell("trap '' HUP TERM; sleep 600 & echo started; wait")));
    ASSERT_TRUE(tmux.WaitForText("started", kTimeoutMs)) << tmux.ScreenText();
    tmux.StartRecording();
    EXPECT_TRUE(std::filesystem::exists(dir));
    int shell = tmux.PanePid();
    ASSERT_GT(shell, 0);
    std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) +
                           "/children");
    int sleeper = 0;
    children >> sleeper;
    ASSERT_GT(sleeper, 0);
    int server = std::atoi(tmux.PaneFormat("#{pid}").c_str());
    ASSERT_GT(server, 0);
    for (int pid : {server, shell, sleeper}) {
      int fd = PidFd(pid);
      ASSERT_GE(fd, 0) << pid;
      pidFds.push_back(fd);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir)) << dir;
  for (int fd : pidFds) {
    EXPECT_TRUE(HasEnded(fd));
    ::close(fd);
  }
}

}  // namespace
}  // namespace kal::e2e
