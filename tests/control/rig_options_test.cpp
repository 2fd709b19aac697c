// The rig control options of the command line and what is wrong with bad ones.
#include "control/rig_options.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/command_line.h"
#include "test_support.h"

namespace kal::control {
namespace {

// Outcome of one option list. Empty settings have two meanings, and problem tells them apart: with
// a message the options were refused, without one no radio was asked for.
struct Parsed {
  std::optional<platform::RigSettings> settings;
  std::string problem;
};

// The options as the command line gives them, taken as a run takes them.
Parsed Parse(const std::vector<std::string>& args) {
  Parsed parsed;
  CommandLine line;
  StationSettings settings;
  if (ParseCommandLine(args, line, parsed.problem) &&
      ResolveSettings(line.values, {}, "", settings, parsed.problem)) {
    parsed.settings = settings.rig;
  }
  return parsed;
}

TEST(RigOptions, GoodOptionsGiveTheSettings) {
  // A speed of 0 means none was given. A host without a port gets 4532, and the brackets of an
  // IPv6 address stay in the port string.
  struct Case {
    std::vector<std::string> args;
    int model;
    std::string port;
    int speed;
  } cases[] = {
      {{"--rigctld", "127.0.0.1"}, platform::kRigctldModel, "127.0.0.1:4532", 0},
      {{"--rigctld", "localhost:4600"}, platform::kRigctldModel, "localhost:4600", 0},
      {{"--rigctld", "[::1]:4600"}, platform::kRigctldModel, "[::1]:4600", 0},
      {{"--rig", "1"}, 1, "", 0},  // the dummy radio needs no port
      {{"--rig", "1", "--rig-port", "/dev/ttyUSB0", "--rig-speed", "38400"},
       1,
       "/dev/ttyUSB0",
       38400},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.args);
    ASSERT_TRUE(p.settings.has_value()) << c.args[1] << ": " << p.problem;
    EXPECT_EQ(p.problem, "");
    EXPECT_EQ(p.settings->model, c.model);
    EXPECT_EQ(p.settings->port, c.port);
    EXPECT_EQ(p.settings->speed, c.speed);
  }
}

TEST(RigOptions, NoOptionsNoRadio) {
  Parsed p = Parse({});
  EXPECT_FALSE(p.settings.has_value());
  EXPECT_EQ(p.problem, "");
}

TEST(RigOptions, BadOptionsAreNamed) {
  // The whole message is compared, so a change of wording must be made here too.
  struct Case {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{"--rig", "abc"}, "--rig: 'abc' is not a hamlib model number (rigctl -l)"},
      {{"--rig", "987654"}, "--rig: hamlib knows no radio model 987654 (rigctl -l lists them)"},
      {{"--rig", "1", "--rig-speed", "12345"},
       "--rig-speed: '12345' is not a serial speed (e.g. 9600, 38400)"},
      {{"--rig-port", "/dev/ttyUSB0"}, "--rig-port and --rig-speed need --rig MODEL"},
      {{"--rigctld", "127.0.0.1:0"},
       "--rigctld: the port of '127.0.0.1:0' must be a number 1-65535"},
      {{"--rigctld", "127.0.0.1:x"},
       "--rigctld: the port of '127.0.0.1:x' must be a number 1-65535"},
      {{"--rigctld", ":4532"}, "--rigctld: ':4532' names no host"},
      {{"--rigctld", "127.0.0.1", "--rig", "1"},
       "--rigctld cannot be combined with --rig, --rig-port or --rig-speed"},
      {{"--rig", "1", "--rig", "2"}, "--rig is given twice"},
      {{"--rig", ""}, "--rig needs a value"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.args);
    EXPECT_FALSE(p.settings.has_value()) << c.problem;
    EXPECT_EQ(p.problem, c.problem);
  }
}

TEST(RigOptions, AModelThatNeedsAPortIsRefusedWithoutOne) {
  // Model 1035 is a serial radio (Yaesu FT-991 in hamlib 4.5); any serial model will do.
  Parsed p = Parse({"--rig", "1035"});
  EXPECT_FALSE(p.settings.has_value());
  // Only this part of the message is fixed; the full text is printed on failure.
  EXPECT_NE(p.problem.find("needs --rig-port DEVICE"), std::string::npos) << p.problem;
}

// A serial port is checked before the screen starts, without being opened: one that is not
// there is refused, one that is (a pseudo-terminal here) is taken.
TEST(RigOptions, ASerialPortThatIsNotThereIsRefused) {
  Parsed missing = Parse({"--rig", "1035", "--rig-port", "/dev/kalderon-no-such-port"});
  EXPECT_FALSE(missing.settings.has_value());
  EXPECT_EQ(missing.problem,
            "--rig-port: '/dev/kalderon-no-such-port': no such device (is the radio's cable "
            "plugged in?)");

  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
  // The slave side can be used only after grantpt and unlockpt.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  // Copied at once, because ptsname returns a static buffer that a later call may overwrite.
  const std::string slave = ptsname(master);
  Parsed there = Parse({"--rig", "1035", "--rig-port", slave});
  EXPECT_EQ(there.problem, "");
  ASSERT_TRUE(there.settings.has_value());
  EXPECT_EQ(there.settings->port, slave);
  // The master stays open until here, since the slave's device would vanish with it and the port
  // check would find nothing.
  close(master);
}

// A port that is there but is no serial device was taken and showed "RIG: NO ANSWER"; now it
// is refused before the screen, as a missing one is.
class RigPortFiles : public test::InTempDir {};

TEST_F(RigPortFiles, APortThatIsNoSerialDeviceIsRefused) {
  test::WriteFileBytes("radio", "");
  std::filesystem::create_directory("folder");
  for (const std::string& port :
       {std::string("/dev/null"), (dir / "radio").string(), (dir / "folder").string()}) {
    Parsed p = Parse({"--rig", "1035", "--rig-port", port});
    EXPECT_FALSE(p.settings.has_value()) << port;
    EXPECT_EQ(p.problem, "--rig-port: '" + port + "': not a serial device");
  }
}

TEST(RigOptions, ARigctldHostThatDoesNotResolveIsRefused) {
  addrinfo* found = nullptr;
  // The .invalid domain is reserved and never resolves, so EAI_NONAME is the one clear answer.
  // Without a network, or with a resolver that invents addresses, the test is skipped.
  if (getaddrinfo("no-such-host.invalid", nullptr, nullptr, &found) != EAI_NONAME) {
    if (found != nullptr) freeaddrinfo(found);
    GTEST_SKIP() << "the name service gives no clear answer here";
  }
  Parsed p = Parse({"--rigctld", "no-such-host.invalid:4532"});
  EXPECT_FALSE(p.settings.has_value());
  EXPECT_EQ(p.problem, "--rigctld: unknown host 'no-such-host.invalid'");
}

}  // namespace
}  // namespace kal::control
