// What the arguments and the settings file ask of the program before any terminal exists:
// the run, or the end with its texts and exit code.
#include "control/program_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace kal::control {
namespace {

// Checks how command-line arguments and a settings file combine into one request: either a run
// with its log name and station settings, or an end with an exit code and texts. Each test goes
// through Read, which puts the settings text on disk under the temporary directory and then asks
// for the request with the fixed version 9.9. Problem texts are compared whole, so a change of
// wording shows up here.
class ProgramStart : public test::InTempDir {
 protected:
  // With the settings file holding `settings` (none when empty).
  ProgramRequest Read(const std::vector<std::string>& args, const std::string& settings = "") {
    // An empty text writes nothing but also deletes nothing, so a file left by an earlier call in
    // the same test would still be read.
    if (!settings.empty()) {
      std::filesystem::create_directories(dir / "kalderon");
      test::WriteFileBytes(dir / "kalderon" / "kalderon.conf", settings);
    }
    return ReadProgramRequest(args, dir.c_str(), nullptr, "9.9");
  }
};

TEST_F(ProgramStart, AProblemEndsTheProgramWithItsLineAndTheUsageCode) {
  const std::string conf = (std::filesystem::current_path() / "kalderon/kalderon.conf").string();
  struct Case {
    std::vector<std::string> args;
    std::string settings, err;
  } cases[] = {
      {{"--frobnicate"}, "", "kalderon: unknown option '--frobnicate'\nTry 'kalderon --help'.\n"},
      {{"a.b"},
       "",
       "kalderon: 'a.b' cannot be a log name: 1 to 8 characters that can form the file names "
       "NAME.LOG and NAME.PAR\nTry 'kalderon --help'.\n"},
      {{"--net", "nats://127.0.0.1", "--station", "1"},
       "",
       "kalderon: --net needs the log name on the command line\nTry 'kalderon --help'.\n"},
      // The settings file's own problems name it and its line, without the pointer to --help.
      {{"TEST"}, "frobnicate = 1\n", "kalderon: " + conf + ":1: unknown setting 'frobnicate'\n"},
      {{"--rig", "1", "--rig=2"}, "", "kalderon: --rig is given twice\nTry 'kalderon --help'.\n"},
      {{"--rig", "1", "--rig-speed", "12345"},
       "",
       "kalderon: --rig-speed: '12345' is not a serial speed (e.g. 9600, 38400)\nTry 'kalderon "
       "--help'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    // Without this, the file holding "frobnicate = 1" would still be there for the two --rig cases
    // after it, whose own settings are empty.
    std::filesystem::remove_all(dir / "kalderon");
    const ProgramRequest request = Read(c.args, c.settings);
    EXPECT_FALSE(request.run);
    EXPECT_EQ(request.exitCode, kUsageError);
    EXPECT_EQ(request.out, "");
    EXPECT_EQ(request.err, c.err);
  }
}

TEST_F(ProgramStart, HelpAndVersionAreAnsweredOnStandardOutput) {
  const ProgramRequest help = Read({"--help"});
  EXPECT_FALSE(help.run);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out, SynopsisText() + UsageText());
  EXPECT_EQ(help.err, "");
  const ProgramRequest version = Read({"--version"});
  EXPECT_FALSE(version.run);
  EXPECT_EQ(version.out, VersionText("9.9"));
}

TEST_F(ProgramStart, ARunTakesTheLogNameAndTheSettingsWithTheCommandLineFirst) {
  // cq-repeat is in both places and the command line's 7 must beat the file's 9; rig is only in
  // the file, so its 1 must come through.
  const ProgramRequest request = Read({"--cq-repeat", "7", "test"}, "cq-repeat = 9\nrig = 1\n");
  ASSERT_TRUE(request.run) << request.err;
  EXPECT_EQ(request.logName, "test");
  EXPECT_EQ(request.station.cqRepeat, 7);
  // Stops the test here when no rig was set, since the next line dereferences the optional.
  ASSERT_TRUE(request.station.rig.has_value());
  EXPECT_EQ(request.station.rig->model, 1);
  EXPECT_EQ(request.out + request.err, "");
}

}  // namespace
}  // namespace kal::control
