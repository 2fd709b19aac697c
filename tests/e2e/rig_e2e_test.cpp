// Rig control in the real binary: a contest worked with hamlib's dummy radio through rigctld
// on the loopback address, rigctld stopped in the middle of it, a rigctld that never answers,
// and the refusal of bad rig options.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/pty_harness.h"
#include "e2e/reliability_support.h"
#include "rigctld_process.h"

namespace kal::e2e {
namespace {

constexpr int kTimeoutMs = 10000;

using reliability::ReadBytes;

class RigE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kalderon-rig-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  // The logger ends first: it may still be saving into the directory.
  void TearDown() override {
    tmux.EndProcesses();
    std::filesystem::remove_all(dir);
  }

  // Starts the logger on a new log TEST with the rig option (none when empty), through the
  // header form, the help page and the "TIME OK?" dialog.
  void StartLogger(const std::string& rigctld) {
    std::vector<std::string> options{"TEST"};
    if (!rigctld.empty()) options.insert(options.begin(), {"--rigctld", rigctld});
    Launch launch{KALDERON_BINARY, options, {{"TERM", "tmux-256color"}, {"LANG", "C.UTF-8"}}};
    launch.workingDir = dir.string();
    ASSERT_TRUE(tmux.Start(launch));
    ASSERT_TRUE(reliability::OpenNewLog(tmux, kTimeoutMs));
  }
  // Polls until the entry line on the screen row shows the band (screen columns 46-47).
  bool WaitForEntryBand(int row, const std::string& band) {
    return test::WaitUntil(
        [&] {
          tmux.Capture();
          return tmux.Cell(46, row).text + tmux.Cell(47, row).text == band;
        },
        kTimeoutMs);
  }
  void Quit() {
    tmux.Send("\x1bx");
    ASSERT_TRUE(tmux.WaitForText("Are you sure ?  (Y/N)", kTimeoutMs)) << tmux.ScreenText();
    tmux.Send("y");
    EXPECT_EQ(tmux.WaitForExit(kTimeoutMs), 0) << tmux.ScreenText();
  }

  std::filesystem::path dir;
  PtyHarness tmux;
};

TEST_F(RigE2e, TheBandFollowsTheRadioAndTheCabrilloLogCarriesItsFrequencies) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "F 7085500"));
  ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "M USB 2400"));
  ASSERT_NO_FATAL_FAILURE(StartLogger(rigctld.Address()));

  // The status below the help hint, and the new line on 40 m without a key.
  ASSERT_TRUE(tmux.WaitForText("7085.5 kHz USB", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(WaitForEntryBand(7, "40")) << tmux.ScreenText();
  tmux.Send("yt1aa\r\r\r7\ryu\r");
  ASSERT_TRUE(tmux.WaitForText("YT1AA", kTimeoutMs));
  ASSERT_TRUE(test::WaitUntil([&] { return std::filesystem::exists(dir / "TEST.FRQ"); }));

  // The operator turns the radio to 80 m.
  ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "F 3650000"));
  ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "M LSB 2400"));
  ASSERT_TRUE(tmux.WaitForText("3650.0 kHz LSB", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(WaitForEntryBand(8, "80")) << tmux.ScreenText();
  tmux.Send("yt2bb\r\r\r12\ruc\r");
  ASSERT_TRUE(tmux.WaitForText("YT2BB", kTimeoutMs));

  // A frequency typed into the call field tunes the radio, and the band follows.
  tmux.Send("7140\r");
  ASSERT_TRUE(tmux.WaitForText("7140.0 kHz LSB", kTimeoutMs)) << tmux.ScreenText();
  EXPECT_EQ(test::Rigctl(rigctld.Address(), "f"), "7140000");
  ASSERT_TRUE(WaitForEntryBand(9, "40")) << tmux.ScreenText();
  // The band command 80M (Alt-F1 where the desktop keeps that key) takes it back to where it
  // was on 80 m.
  tmux.Send("80m\r");
  ASSERT_TRUE(tmux.WaitForText("3650.0 kHz", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(WaitForEntryBand(9, "80")) << tmux.ScreenText();

  tmux.Send("CABRILLO\r\r\r\r");  // the form's answers as offered
  ASSERT_TRUE(tmux.WaitForText("CABRILLO READY", kTimeoutMs)) << tmux.ScreenText();
  std::string cabrillo = ReadBytes(dir / "TEST.CBR");
  EXPECT_NE(cabrillo.find("QSO:  7085 PH"), std::string::npos) << cabrillo;
  EXPECT_NE(cabrillo.find("QSO:  3650 PH"), std::string::npos) << cabrillo;

  // rigctld goes away in the middle of the contest: the logger says so and takes keys.
  rigctld.Stop();
  ASSERT_TRUE(tmux.WaitForText("RIG: NO ANSWER", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("yt3cc");
  ASSERT_TRUE(tmux.WaitForText("YT3CC", kTimeoutMs)) << tmux.ScreenText();
  // ... and finds the radio again by itself: a fresh dummy radio stands on 145 MHz, outside
  // both bands, so the band stays.
  ASSERT_TRUE(rigctld.Start());
  ASSERT_TRUE(tmux.WaitForText("145000 OUT OF BAND", kTimeoutMs)) << tmux.ScreenText();
  EXPECT_TRUE(WaitForEntryBand(9, "80")) << tmux.ScreenText();
  Quit();
}

// Alt-Q without rig control tunes nothing and says why; the call typed around it goes on.
TEST_F(RigE2e, AltQWithoutRigControlSaysSo) {
  ASSERT_NO_FATAL_FAILURE(StartLogger(""));
  tmux.Send("dl");
  ASSERT_TRUE(tmux.WaitForText("DL", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("\x1bq");
  ASSERT_TRUE(tmux.WaitForText("ALT-Q: NO RIG CONTROL", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("1");
  EXPECT_TRUE(tmux.WaitForText("DL1", kTimeoutMs)) << tmux.ScreenText();
  Quit();
}

// The radio moves to the other band while the call, and then the district, are half typed:
// every letter lands where it was typed and the contact is saved on the radio's last band
// with its frequency.
TEST_F(RigE2e, TheRadioMovingWhileACallIsTypedChangesNothingTyped) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "F 3600000"));
  ASSERT_NO_FATAL_FAILURE(StartLogger(rigctld.Address()));
  ASSERT_TRUE(tmux.WaitForText("3600.0 kHz", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("s52o");
  ASSERT_TRUE(tmux.WaitForText("S52O", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "F 7050000"));
  ASSERT_TRUE(WaitForEntryBand(7, "40")) << tmux.ScreenText();
  tmux.Send("qm\r\r\r7\ra");
  ASSERT_TRUE(tmux.WaitForText("S52OQM        59  59  007  A", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "F 3650000"));
  ASSERT_TRUE(WaitForEntryBand(7, "80")) << tmux.ScreenText();
  tmux.Send("d\r");
  ASSERT_TRUE(test::WaitUntil([&] { return std::filesystem::exists(dir / "TEST.FRQ"); }));
  const std::string log = ReadBytes(dir / "TEST.LOG");
  ASSERT_EQ(log.size(), 56u);
  EXPECT_EQ(reliability::CallOf(log), "S52OQM");
  EXPECT_EQ(ReadBytes(dir / "TEST.FRQ").substr(0, 10), "0003650000");
  ASSERT_TRUE(tmux.WaitForText("S52OQM        59  59  007  AD  80", kTimeoutMs))
      << tmux.ScreenText();
  Quit();
}

TEST_F(RigE2e, ARigctldThatNeverAnswersNeverDelaysAKey) {
  test::SilentListener silent;
  ASSERT_NO_FATAL_FAILURE(StartLogger(silent.Address()));
  tmux.Send("yt1aa");
  ASSERT_TRUE(tmux.WaitForText("YT1AA", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(tmux.WaitForText("RIG: NO ANSWER", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("\r\r\r7\ryu\r");
  ASSERT_TRUE(tmux.WaitForText("   2", kTimeoutMs)) << tmux.ScreenText();
  EXPECT_EQ(std::filesystem::file_size(dir / "TEST.LOG"), 56u);
  Quit();
}

TEST_F(RigE2e, BadRigOptionsAreRefusedBeforeTheScreenStarts) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--rig", "abc", "TEST"}, "'abc' is not a hamlib model number"},
      {{"--rig", "987654", "TEST"}, "hamlib knows no radio model 987654"},
      {{"--rigctld", "127.0.0.1:99999", "TEST"}, "must be a number 1-65535"},
      {{"--rigctld"}, "--rigctld needs a value"},
      {{"--rig", "1035", "--rig-port", "/dev/null", "TEST"}, "'/dev/null': not a serial device"},
      {{"--rig", "1035", "--rig-port", "/tmp", "TEST"}, "'/tmp': not a serial device"},
  };
  for (const Case& c : cases) {
    PtyHarness run;
    Launch launch{KALDERON_BINARY, c.args, {{"TERM", "tmux-256color"}, {"LANG", "C.UTF-8"}}};
    launch.workingDir = dir.string();
    ASSERT_TRUE(run.Start(launch));
    EXPECT_EQ(run.WaitForExit(kTimeoutMs), 2) << c.message;
    EXPECT_NE(run.ScreenText().find(c.message), std::string::npos) << run.ScreenText();
    EXPECT_FALSE(std::filesystem::exists(dir / "TEST.PAR"));
  }
}

// The first troubles of a new user are said before the screen starts: a serial port this user
// may not open, with the group to join only where joining it would help (never root), and
// hamlib not installed (a broken library found first stands in for it). Messages are looked
// for however the terminal wrapped them (the port's path is long).
TEST_F(RigE2e, APortThisUserMayNotOpenAndAMissingHamlibAreSaidBeforeTheScreen) {
  struct Case {
    std::string binary;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    std::string message;
  };
  std::vector<Case> cases;

  // Ports stand in as files of the directory. As root the program runs as nobody, who may
  // pass through the directory; as an ordinary user the owner's own rights are taken away.
  const bool root = geteuid() == 0;
  std::vector<std::string> prefix;
  std::string binary = KALDERON_BINARY;
  gid_t usable = getegid();
  if (root) {
    if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is needed as root";
    const group* dialout = getgrnam("dialout");
    if (dialout == nullptr) dialout = getgrnam("tty");
    if (dialout == nullptr) GTEST_SKIP() << "a group dialout or tty is needed as root";
    usable = dialout->gr_gid;
    binary = "/usr/bin/setpriv";
    prefix = {"--reuid=65534", "--regid=65534", "--clear-groups", KALDERON_BINARY};
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all |
                                          std::filesystem::perms::group_exec |
                                          std::filesystem::perms::others_exec);
    // Nobody must pass through every directory above it too (a private temporary directory,
    // as CI's, is the owner's alone): otherwise the port is not reached at all.
    for (std::filesystem::path up = dir.parent_path(); up != up.root_path();
         up = up.parent_path()) {
      std::filesystem::permissions(up, std::filesystem::perms::others_exec,
                                   std::filesystem::perm_options::add);
    }
  }
  const std::string ask =
      "permission denied; ask the computer's administrator for read and "
      "write access to it (Debian gives serial ports to the group 'dialout')";
  struct Port {
    std::string name;
    mode_t mode;
    gid_t gid;
    std::string message;
  };
  std::vector<Port> ports = {
      {"ttyGROUP", root ? 0660u : 0060u, usable,
       "permission denied; join the group '" + std::string(getgrgid(usable)->gr_name) +
           "' (sudo usermod -aG " + getgrgid(usable)->gr_name + " $USER, then log in again)"},
      {"ttyOWNER", root ? 0600u : 0000u, usable, ask},
  };
  if (root) ports.push_back({"ttyROOT", 0660u, 0, ask});
  for (const Port& p : ports) {
    const std::string path = (dir / p.name).string();
    std::ofstream(path).put('x');
    ASSERT_EQ(chown(path.c_str(), geteuid(), p.gid), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), p.mode), 0) << path;
    std::vector<std::string> args = prefix;
    for (const char* arg : {"--rig", "1035", "--rig-port", path.c_str(), "TEST"}) {
      args.emplace_back(arg);
    }
    cases.push_back({binary, args, {}, "'" + path + "': " + p.message});
  }

  std::filesystem::create_directory(dir / "lib");
  std::ofstream(dir / "lib" / "libhamlib.so.4").flush();
  cases.push_back({KALDERON_BINARY,
                   {"--rig", "1", "TEST"},
                   {{"LD_LIBRARY_PATH", (dir / "lib").string()}},
                   "install the package libhamlib4"});

  for (const Case& c : cases) {
    PtyHarness run;
    Launch launch{c.binary, c.args, {{"TERM", "tmux-256color"}, {"LANG", "C.UTF-8"}}};
    launch.env.insert(launch.env.end(), c.env.begin(), c.env.end());
    launch.workingDir = dir.string();
    ASSERT_TRUE(run.Start(launch));
    EXPECT_EQ(run.WaitForExit(kTimeoutMs), 2) << c.message;
    EXPECT_TRUE(HoldsUnwrapped(run.ScreenText(), c.message)) << run.ScreenText();
    if (c.message.find("join") == std::string::npos) {
      EXPECT_FALSE(HoldsUnwrapped(run.ScreenText(), "join")) << run.ScreenText();
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "TEST.PAR"));
  }
}

}  // namespace
}  // namespace kal::e2e
