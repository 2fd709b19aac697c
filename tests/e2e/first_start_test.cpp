// What a new user meets in the real binary: leaving the log name prompt and the header form
// with nothing written, and the station's settings file read at start (the command line
// winning over it, a bad line refused before the screen starts).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "e2e/reliability_support.h"
#include "rigctld_process.h"

namespace kal::e2e {
namespace {

// Each test launches the program through a PtyHarness, types at it, and judges it by the text on
// the screen, the exit status and what is left in the work directory. Settings are written before
// the launch, as the program reads them at start. The settings directory lies beside the work
// directory, not in it, so a settings file never upsets the check that nothing was written.
constexpr int kTimeoutMs = 10000;

using reliability::ScratchDir;
using reliability::WriteBytes;

class FirstStart : public ::testing::Test {
 protected:
  // The binary in the working directory; its settings file is cfg/kalderon/kalderon.conf in
  // the scratch directory.
  Launch LaunchWith(std::vector<std::string> args) const {
    // Setting XDG_CONFIG_HOME keeps the settings of whoever runs the tests out of the result.
    Launch launch{KALDERON_BINARY,
                  std::move(args),
                  {{"TERM", "tmux-256color"},
                   {"LANG", "C.UTF-8"},
                   {"XDG_CONFIG_HOME", (scratch / "cfg").string()}}};
    launch.workingDir = work.string();
    return launch;
  }
  // A failed ASSERT here returns from this helper only, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  void Start(std::vector<std::string> args) {
    ASSERT_TRUE(tmux.Start(LaunchWith(std::move(args))));
  }
  void WriteSettings(const std::string& text) {
    std::filesystem::create_directories(config);
    WriteBytes(config / "kalderon.conf", text);
  }
  bool WorkDirEmpty() const { return std::filesystem::is_empty(work); }

  // Declared first because work and config are built from it; it is also destroyed last, after the
  // harness.
  ScratchDir scratch;
  // Created during construction: the launch uses it as working directory, and is_empty throws on a
  // path that does not exist.
  std::filesystem::path work = [this] {
    std::filesystem::create_directories(scratch / "work");
    return scratch / "work";
  }();
  std::filesystem::path config = scratch / "cfg" / "kalderon";
  PtyHarness tmux;
};

TEST_F(FirstStart, TheNamePromptIsLeftWithCtrlCOrEsc) {
  for (const std::string key : {"\x03", "\x1b"}) {
    PtyHarness run;
    ASSERT_TRUE(run.Start(LaunchWith({})));
    ASSERT_TRUE(run.WaitForText("Enter file name (max. 8 char) : ", kTimeoutMs))
        << run.ScreenText();
    // A refused name comes first, so the key is tried at a prompt that has already turned an
    // answer down.
    run.Send("a.b\r");
    ASSERT_TRUE(run.WaitForText("A.B cannot be a log name", kTimeoutMs)) << run.ScreenText();
    run.Send(key);
    // Status 0 means the program took Ctrl-C as a key; death by SIGINT would give 128 + 2 = 130.
    EXPECT_EQ(run.WaitForExit(kTimeoutMs), 0) << run.ScreenText();
    EXPECT_TRUE(WorkDirEmpty());
  }
}

TEST_F(FirstStart, TheHeaderFormShowsTheCodesAndIsLeftWithCtrlD) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  ASSERT_TRUE(tmux.WaitForText("Enter file name (max. 8 char) : ", kTimeoutMs));
  tmux.Send("new\r");  // upper-cased as on the command line
  ASSERT_TRUE(tmux.WaitForText("FILE NAME  :  NEW.LOG  &  NEW.PAR", kTimeoutMs))
      << tmux.ScreenText();
  ASSERT_TRUE(tmux.WaitForText("Ctrl-C or Ctrl-D leaves without writing anything", kTimeoutMs));
  tmux.Send("yu1abc\r");
  ASSERT_TRUE(tmux.WaitForText("one of the codes below", kTimeoutMs)) << tmux.ScreenText();
  tmux.Capture();
  // Ten columns hold a leading space and three two-letter codes, each followed by a space: 1 + 3 *
  // 3.
  EXPECT_EQ(tmux.RowText(22).substr(0, 10), " AA AD AJ ") << tmux.ScreenText();
  tmux.Send("qq\r");
  ASSERT_TRUE(tmux.WaitForText("QQ is not a district", kTimeoutMs)) << tmux.ScreenText();
  // The lock file is seen while the form is open, so the empty directory at the end proves it was
  // removed, not that it was never made.
  EXPECT_TRUE(std::filesystem::exists(work / "NEW.LCK"));
  tmux.Send("\x04");
  EXPECT_EQ(tmux.WaitForExit(kTimeoutMs), 0) << tmux.ScreenText();
  EXPECT_TRUE(WorkDirEmpty());
}

TEST_F(FirstStart, TheSettingsFileGivesTheRadioAndTheCommandLineWins) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  // The radio is set in hertz and shown in kilohertz: 7085500 / 1000 = 7085.5.
  ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "F 7085500"));
  test::SilentListener silent;
  // The file's radio alone.
  WriteSettings("# the station\nrigctld = " + rigctld.Address() + "\ncq-repeat = 8\n");
  ASSERT_NO_FATAL_FAILURE(Start({"TEST"}));
  ASSERT_TRUE(reliability::OpenNewLog(tmux, kTimeoutMs));
  ASSERT_TRUE(tmux.WaitForText("7085.5 kHz", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("\x1bx");
  ASSERT_TRUE(tmux.WaitForText("Are you sure ?  (Y/N)", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("y");
  // The first run must have ended before the second opens the same log.
  ASSERT_EQ(tmux.WaitForExit(kTimeoutMs), 0) << tmux.ScreenText();

  // The file names a radio that never answers; the command line's is the one used.
  WriteSettings("rigctld = " + silent.Address() + "\n");
  PtyHarness second;
  ASSERT_TRUE(second.Start(LaunchWith({"--rigctld=" + rigctld.Address(), "TEST"})));
  ASSERT_TRUE(reliability::CloseWithEsc(second, "H E L P", kTimeoutMs));
  ASSERT_TRUE(reliability::CloseWithEsc(second, "TIME OK?", kTimeoutMs));
  EXPECT_TRUE(second.WaitForText("7085.5 kHz", kTimeoutMs)) << second.ScreenText();
  second.Send("\x1bx");
  ASSERT_TRUE(second.WaitForText("Are you sure ?  (Y/N)", kTimeoutMs));
  second.Send("y");
  EXPECT_EQ(second.WaitForExit(kTimeoutMs), 0) << second.ScreenText();
}

TEST_F(FirstStart, ABadSettingsLineIsRefusedBeforeTheScreenStarts) {
  // The first case has its fault on the second line, so the 2 in the message shows that lines are
  // counted; 0 is the value just below the allowed range.
  struct Case {
    std::string text, message;
  } cases[] = {
      {"rig = 1\ncolour = red\n", "kalderon.conf:2: unknown setting 'colour'"},
      {"cq-repeat = 0\n", "kalderon.conf:1: cq-repeat takes seconds from 1 to 3600, not '0'"},
      {"station = 1\n", "kalderon.conf:1: --net URL and --station ID go together"},
  };
  for (const Case& c : cases) {
    WriteSettings(c.text);
    PtyHarness run;
    Launch launch = LaunchWith({"TEST"});
    launch.columns = 250;  // the message on one row
    ASSERT_TRUE(run.Start(launch));
    EXPECT_EQ(run.WaitForExit(kTimeoutMs), 2) << run.ScreenText();
    EXPECT_NE(run.ScreenText().find(c.message), std::string::npos) << run.ScreenText();
    EXPECT_NE(run.ScreenText().find((config / "kalderon.conf").string()), std::string::npos);
    // A log name was given, so even a leftover lock file would show here.
    EXPECT_TRUE(WorkDirEmpty());
  }
}

}  // namespace
}  // namespace kal::e2e
