// The command line by the GNU rules, the station's settings file, and how the two combine.
#include "control/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace kal::control {
namespace {

using Args = std::vector<std::string>;

// Each row parses without a problem. An exact name wins over longer ones that begin with it, so
// "--rig" is itself although "--rig-port" exists, while "--rig-p" is enough for "rig-port". The
// value after "=" is cut at the first "=" alone: "--rigctld=host:4600=x" keeps "host:4600=x".
// Behind "--" a word is an operand even if it looks like an option, and a lone "-" is an operand
// too.
TEST(CommandLineParse, GnuRulesForOptionsAndOperands) {
  struct Case {
    Args args;
    CommandAction action;
    // Empty when no operand was given, which differs from a log name that is there.
    std::optional<std::string> logName;
    // Keyed by the full option name without its dashes, however short the option was typed:
    // "--cq=5" is expected under "cq-repeat".
    std::map<std::string, std::string> values;
  } cases[] = {
      {{}, CommandAction::Run, std::nullopt, {}},
      {{"--rig=1", "test"}, CommandAction::Run, "test", {{"rig", "1"}}},
      {{"test", "--rig", "1"}, CommandAction::Run, "test", {{"rig", "1"}}},
      {{"--rig-p", "/dev/ttyUSB0", "--rig", "2"},
       CommandAction::Run,
       std::nullopt,
       {{"rig-port", "/dev/ttyUSB0"}, {"rig", "2"}}},
      {{"--cq=5", "--audio-device", "-x"},
       CommandAction::Run,
       std::nullopt,
       {{"cq-repeat", "5"}, {"audio-device", "-x"}}},  // a value may begin with "-"
      {{"--rigctld=host:4600=x"}, CommandAction::Run, std::nullopt, {{"rigctld", "host:4600=x"}}},
      {{"--", "--rig"}, CommandAction::Run, "--rig", {}},
      {{"-"}, CommandAction::Run, "-", {}},
      {{"--ver"}, CommandAction::Version, std::nullopt, {}},
      {{"--h"}, CommandAction::Help, std::nullopt, {}},
      {{"-h", "--frobnicate"}, CommandAction::Help, std::nullopt, {}},  // in order, as GNU
  };
  // A new CommandLine for each row, so that no value of an earlier row can be taken for a result
  // of this one.
  for (const Case& c : cases) {
    CommandLine parsed;
    std::string problem;
    ASSERT_TRUE(ParseCommandLine(c.args, parsed, problem)) << problem;
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.logName, c.logName);
    std::map<std::string, std::string> values;
    for (const auto& [name, value] : parsed.values) {
      values[name] = value.text;
      EXPECT_EQ(value.line, 0);
    }
    EXPECT_EQ(values, c.values);
  }
}

// The messages are compared whole, so a change of wording has to be made here as well. The row for
// "--r" lists each option with that beginning in a fixed order: a new option starting with "r"
// changes the expected text. An empty value, as in "--rig=" or an empty word after
// "--audio-device", counts as a missing one.
TEST(CommandLineParse, EveryProblemNamesTheOption) {
  struct Case {
    Args args;
    std::string problem;
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--rig-x=1"}, "unknown option '--rig-x'"},
      {{"--r", "1"},
       "option '--r' is ambiguous; possibilities: '--rig' '--rig-port' '--rig-speed' "
       "'--rigctld' '--record-audio' '--record-before' '--record-limit' '--results' "
       "'--results-creds' '--results-user' '--results-password-file' "
       "'--results-ca'"},
      {{"--audio-device"}, "--audio-device needs a value"},
      {{"--capture-device"}, "--capture-device needs a value"},
      {{"--cq-repeat"}, "--cq-repeat needs a value"},
      {{"--audio-device", ""}, "--audio-device needs a value"},
      {{"--rig="}, "--rig needs a value"},
      {{"--version=2"}, "option '--version' takes no value"},
      {{"--rig", "1", "--rig=2"}, "--rig is given twice"},
      {{"--net="}, "--net needs a value"},
      {{"--station", "1", "--station=2"}, "--station is given twice"},
      {{"--stations", "1"}, "unknown option '--stations'"},
      {{"aa", "bb"}, "extra operand 'bb'"},
      {{"aa", "--", "bb"}, "extra operand 'bb'"},
  };
  for (const Case& c : cases) {
    CommandLine parsed;
    std::string problem;
    EXPECT_FALSE(ParseCommandLine(c.args, parsed, problem)) << c.problem;
    EXPECT_EQ(problem, c.problem);
  }
}

// Parses arguments that are meant to be good, for the ResolveSettings tests. It uses EXPECT
// because the ASSERT macros return without a value and cannot stand in a function that returns
// one; after a failure the test is marked failed and goes on with what was parsed.
OptionValues CommandLineValues(const Args& args) {
  CommandLine parsed;
  std::string problem;
  EXPECT_TRUE(ParseCommandLine(args, parsed, problem)) << problem;
  return parsed.values;
}

// The same for the text of a settings file. The name "k.conf" has to match the one the tests pass
// to ResolveSettings, since the expected messages begin with it. Only names and the form of the
// lines are judged at this step: "cq-repeat = 0" gets through here and is refused by
// ResolveSettings.
OptionValues FileValues(std::string_view text) {
  OptionValues values;
  std::string problem;
  EXPECT_TRUE(ParseSettingsFile(text, "k.conf", values, problem)) << problem;
  return values;
}

TEST(SettingsFile, KeyValueLinesWithCommentsAndBlanks) {
  OptionValues values = FileValues(
      "# the station\n\n  rig = 1035\r\nrig-port=/dev/ttyUSB0\n\taudio-device =  hw:CARD=Pro,DEV=0 "
      "\n"
      "cq-repeat = 8");
  // Checked before the lookups, because operator[] adds an empty entry for a name that is missing.
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values["rig"].text, "1035");
  EXPECT_EQ(values["rig"].line, 3);
  EXPECT_EQ(values["rig-port"].text, "/dev/ttyUSB0");
  EXPECT_EQ(values["audio-device"].text, "hw:CARD=Pro,DEV=0");
  EXPECT_EQ(values["cq-repeat"].line, 6);
  EXPECT_TRUE(FileValues("").empty());
}

TEST(SettingsFile, BadLinesNameTheFileAndLine) {
  struct Case {
    std::string text, problem;
  } cases[] = {
      {"rig = 1\ncolour = red\n", "k.conf:2: unknown setting 'colour'"},
      {"--rig = 1\n", "k.conf:1: unknown setting '--rig'"},
      {"help = 1\n", "k.conf:1: unknown setting 'help'"},
      {"\n\nrig 1035\n", "k.conf:3: 'rig 1035' is not a line \"name = value\""},
      {"cq-repeat =\n", "k.conf:1: cq-repeat needs a value"},
      {"rig = 1\n# x\nrig = 2\n", "k.conf:3: rig is given twice (also on line 1)"},
  };
  for (const Case& c : cases) {
    OptionValues values;
    std::string problem;
    EXPECT_FALSE(ParseSettingsFile(c.text, "k.conf", values, problem)) << c.problem;
    EXPECT_EQ(problem, c.problem);
  }
}

// The expected settings are filled by position: the rig, the devices with playback before capture,
// then the CQ pause. A pause of 0 means that none was given, as the option itself takes 1 to 3600.
// A rigctld host without a port gets 4532. Where the command line names the other kind of radio,
// the file's rig goes as a whole: with "--rigctld" the expected speed is 0, not the file's 9600.
TEST(ResolveSettings, TheCommandLineWinsOverTheFile) {
  struct Case {
    Args args;
    std::string file;
    StationSettings expected;
  } cases[] = {
      {{}, "", {}},
      {{},
       "cq-repeat = 8\ncapture-device = plughw:CARD=USB\n",
       {std::nullopt, {"default", "plughw:CARD=USB"}, 8}},
      {{"--cq-repeat=20"}, "cq-repeat = 8\n", {std::nullopt, {}, 20}},
      {{"--audio-device", "Loopback"},
       "audio-device = hw:0\n",
       {std::nullopt, {"Loopback", "default"}, 0}},
      {{}, "rig = 1\n", {platform::RigSettings{1, "", 0}, {}, 0}},
      {{},
       "rigctld = localhost\n",
       {platform::RigSettings{platform::kRigctldModel, "localhost:4532", 0}, {}, 0}},
      // A radio of the other kind on the command line replaces the file's.
      {{"--rigctld", "localhost:4600"},
       "rig = 1\nrig-speed = 9600\n",
       {platform::RigSettings{platform::kRigctldModel, "localhost:4600", 0}, {}, 0}},
      {{"--rig", "1"}, "rigctld = host\n", {platform::RigSettings{1, "", 0}, {}, 0}},
  };
  for (const Case& c : cases) {
    StationSettings settings;
    std::string problem;
    ASSERT_TRUE(
        ResolveSettings(CommandLineValues(c.args), FileValues(c.file), "k.conf", settings, problem))
        << c.file << problem;
    EXPECT_EQ(settings.cqRepeat, c.expected.cqRepeat) << c.file;
    EXPECT_EQ(settings.devices.playback, c.expected.devices.playback) << c.file;
    EXPECT_EQ(settings.devices.capture, c.expected.devices.capture) << c.file;
    // Both sides have a rig or neither has one from here on, so the test of settings.rig below is
    // enough for reading c.expected.rig too.
    ASSERT_EQ(settings.rig.has_value(), c.expected.rig.has_value()) << c.file;
    if (settings.rig) {
      EXPECT_EQ(settings.rig->model, c.expected.rig->model);
      EXPECT_EQ(settings.rig->port, c.expected.rig->port);
      EXPECT_EQ(settings.rig->speed, c.expected.rig->speed);
    }
  }
}

// The PTT lead: 50 ms unless given, the command line before the file, 0 allowed.
TEST(ResolveSettings, ThePttDelay) {
  // The third row tells a given 0 from no value: if 0 were taken as unset, the result would be the
  // file's 120 or the default 50.
  struct Case {
    Args args;
    std::string file;
    int expected;
  } cases[] = {{{}, "", 50},
               {{}, "ptt-delay = 120\n", 120},
               {{"--ptt-delay=0"}, "ptt-delay = 120\n", 0},
               {{"--ptt-delay", "2000"}, "", 2000}};
  for (const Case& c : cases) {
    StationSettings settings;
    std::string problem;
    ASSERT_TRUE(
        ResolveSettings(CommandLineValues(c.args), FileValues(c.file), "k.conf", settings, problem))
        << problem;
    EXPECT_EQ(settings.pttDelayMs, c.expected) << c.file;
  }
}

// A value from the command line is named by its option with dashes, one from the file by file,
// line and bare name. The numeric rows sit just outside the limits, such as 0 and 3601 for 1 to
// 3600. A speed in the file is still checked when the command line gives the rig, since the two
// are used together. A rig and a rigctld in the same file are a conflict, whereas across the two
// sources the command line replaces the file's.
TEST(ResolveSettings, ABadValueNamesTheOptionOrTheFileLine) {
  struct Case {
    Args args;
    std::string file, problem;
  } cases[] = {
      {{"--cq-repeat", "0"}, "", "--cq-repeat takes seconds from 1 to 3600, not '0'"},
      {{"--cq-repeat=3601"}, "", "--cq-repeat takes seconds from 1 to 3600, not '3601'"},
      {{"--cq-repeat=5s"}, "", "--cq-repeat takes seconds from 1 to 3600, not '5s'"},
      {{}, "\ncq-repeat = 0\n", "k.conf:2: cq-repeat takes seconds from 1 to 3600, not '0'"},
      {{},
       "cq-repeat = 8 # the pause\n",
       "k.conf:1: cq-repeat takes seconds from 1 to 3600, not '8 # the pause' (a # comment takes "
       "a line of its own)"},
      {{"--ptt-delay", "-1"}, "", "--ptt-delay takes milliseconds from 0 to 2000, not '-1'"},
      {{"--ptt-delay=2001"}, "", "--ptt-delay takes milliseconds from 0 to 2000, not '2001'"},
      {{},
       "ptt-delay = 50ms\n",
       "k.conf:1: ptt-delay takes milliseconds from 0 to 2000, not '50ms'"},
      {{"--rig", "abc"}, "", "--rig: 'abc' is not a hamlib model number (rigctl -l)"},
      {{}, "rig = abc\n", "k.conf:1: rig: 'abc' is not a hamlib model number (rigctl -l)"},
      {{"--rig", "1"},
       "rig-speed = 12345\n",
       "k.conf:1: rig-speed: '12345' is not a serial speed (e.g. 9600, 38400)"},
      {{}, "rigctld = :4532\n", "k.conf:1: rigctld: ':4532' names no host"},
      {{},
       "rig = 1\nrigctld = host\n",
       "k.conf:2: rigctld cannot be combined with --rig, --rig-port or --rig-speed"},
      // A problem of two options is told at the line of the one the file gives.
      {{}, "# alone\nstation = 1\n", "k.conf:2: --net URL and --station ID go together"},
      {{"--station=1"}, "", "--net URL and --station ID go together"},
      // A bad value in the file is reported even where the command line sets the others.
      {{"--cq-repeat=3"},
       "rig = x\n",
       "k.conf:1: rig: 'x' is not a hamlib model number (rigctl -l)"},
  };
  for (const Case& c : cases) {
    StationSettings settings;
    std::string problem;
    // Only the return value and the message are checked; what settings holds after a failure is
    // left open here.
    EXPECT_FALSE(
        ResolveSettings(CommandLineValues(c.args), FileValues(c.file), "k.conf", settings, problem))
        << c.problem;
    EXPECT_EQ(problem, c.problem);
  }
}

// The command line replaces a bad value of the file, which is then not looked at.
TEST(ResolveSettings, TheCommandLineOverridesABadValueOfTheFile) {
  StationSettings settings;
  std::string problem;
  // Both file values would be refused on their own, one for the trailing comment and one for its
  // unit. Each needs its own override: a bad value without one still fails, as the "rig = x" row
  // of the test above shows.
  EXPECT_TRUE(ResolveSettings(CommandLineValues({"--cq-repeat=5", "--ptt-delay=20"}),
                              FileValues("cq-repeat = 8 # the pause\nptt-delay = 50ms\n"), "k.conf",
                              settings, problem))
      << problem;
  EXPECT_EQ(settings.cqRepeat, 5);
  EXPECT_EQ(settings.pttDelayMs, 20);
}

class SettingsFileOnDisk : public test::InTempDir {};

// No file is no settings; a file is read and checked; a directory under the name is refused.
TEST_F(SettingsFileOnDisk, IsReadWhenThereAndRefusedWhenNoFile) {
  // The stale entry shows that a read empties the values first, even when there is no file;
  // otherwise settings from an earlier read would live on.
  OptionValues values{{"stale", {"x", 1}}};
  std::string problem;
  EXPECT_TRUE(ReadSettingsFile("none.conf", values, problem));
  EXPECT_TRUE(values.empty());
  // An empty path is what SettingsFilePath gives when it has no directory to start from, and it
  // counts as no file, not as an error.
  EXPECT_TRUE(ReadSettingsFile("", values, problem));

  test::WriteFileBytes("k.conf", "cq-repeat = 8\n");
  ASSERT_TRUE(ReadSettingsFile("k.conf", values, problem)) << problem;
  EXPECT_EQ(values["cq-repeat"].text, "8");
  // A link to a regular file is accepted, so the check of the file's kind has to follow links. The
  // values still hold "cq-repeat" from the read before, and reading it again is not reported as
  // given twice.
  std::filesystem::create_symlink("k.conf", "link.conf");
  EXPECT_TRUE(ReadSettingsFile("link.conf", values, problem)) << problem;
  EXPECT_EQ(values["cq-repeat"].line, 1);

  test::WriteFileBytes("bad.conf", "\nvolume = 11\n");
  EXPECT_FALSE(ReadSettingsFile("bad.conf", values, problem));
  EXPECT_EQ(problem, "bad.conf:2: unknown setting 'volume'");

  // The path exists but has no lines to read, so the message carries the name without a line
  // number.
  std::filesystem::create_directory("dir.conf");
  EXPECT_FALSE(ReadSettingsFile("dir.conf", values, problem));
  EXPECT_EQ(problem, "dir.conf: is a directory, not a settings file");
}

// The first argument stands for XDG_CONFIG_HOME and the second for HOME, null when unset as getenv
// gives them. An empty first one counts as unset and falls back to ".config" under the home
// directory.
TEST(SettingsFile, ItsPlaceFollowsTheXdgRules) {
  EXPECT_EQ(SettingsFilePath("/x/cfg", "/home/u"), "/x/cfg/kalderon/kalderon.conf");
  EXPECT_EQ(SettingsFilePath("", "/home/u"), "/home/u/.config/kalderon/kalderon.conf");
  EXPECT_EQ(SettingsFilePath(nullptr, "/home/u"), "/home/u/.config/kalderon/kalderon.conf");
  EXPECT_EQ(SettingsFilePath(nullptr, nullptr), "");
}

// Every option of the table is listed by --help with its value.
TEST(CommandLineUsage, ListsEveryOptionAndTheVersionItsLicence) {
  const std::string usage = UsageText();
  for (const char* option :
       {"--rig MODEL", "--rig-port DEVICE", "--rig-speed BAUD", "--rigctld HOST[:PORT]",
        "--audio-device NAME", "--capture-device NAME", "--cq-repeat N", "--ptt-delay MS"}) {
    // The line end and two blanks in front tie the option to the start of its own line, so a
    // mention inside another option's description does not count.
    EXPECT_NE(usage.find(std::string("\n  ") + option), std::string::npos) << option;
  }
  const std::string version = VersionText("3.3");
  // The first line is compared whole, so nothing may follow the version number on it.
  EXPECT_EQ(version.substr(0, version.find('\n')), "kalderon 3.3");
  EXPECT_NE(version.find("\nCopyright (C) "), std::string::npos);
  EXPECT_NE(version.find("\nLicense GPLv3+: GNU GPL version 3 or later"), std::string::npos);
}

}  // namespace
}  // namespace kal::control
