// The judge's command line: the rules' options, their defaults and what is refused.
#include "judge/judge_options.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kal::judge {
namespace {

TEST(JudgeOptions, DefaultsAndEveryOption) {
  // Only the periods and the two directories are given, so the other values seen below are the
  // defaults.
  JudgeCommand plain = ParseJudgeCommand({"--periods", "1400-1500,1500-1600,1600-1700", "L", "O"});
  ASSERT_TRUE(plain.options) << plain.error;
  EXPECT_EQ(plain.options->window, 5);
  EXPECT_EQ(plain.options->penalty, 0);
  EXPECT_FALSE(plain.options->removeUniques);
  EXPECT_EQ(plain.options->logs, "L");
  EXPECT_EQ(plain.options->out, "O");
  // Options may stand before, between and after the directories, and L directly after
  // --remove-uniques shows that this option takes no value. The first period runs over midnight.
  JudgeCommand all = ParseJudgeCommand({"--window", "3", "--penalty", "2", "--remove-uniques", "L",
                                        "--periods", "2300-0100,0100-0200,0200-0300", "O"});
  ASSERT_TRUE(all.options) << all.error;
  EXPECT_EQ(all.options->window, 3);
  EXPECT_EQ(all.options->penalty, 2);
  EXPECT_TRUE(all.options->removeUniques);
  // Neither --help nor --version needs periods or directories.
  EXPECT_TRUE(ParseJudgeCommand({"--help"}).help);
  EXPECT_TRUE(ParseJudgeCommand({"--version"}).version);
}

TEST(JudgeOptions, RefusedCommandLines) {
  const std::string p = "1400-1500,1500-1600,1600-1700";
  // The periods in p touch at 1500 and 1600, which is allowed; 1450 is refused because it falls
  // before the first period's end. Minute 60 makes 1460 invalid, and 5x must not be read as 5.
  const std::vector<std::vector<std::string>> refused = {
      {"L", "O"},                                                // no periods
      {"--periods", p, "L"},                                     // no OUT
      {"--periods", p, "L", "O", "X"},                           // one too many
      {"--periods", "1400-1500,1500-1600", "L", "O"},            // two periods
      {"--periods", "1400-1500,1450-1600,1600-1700", "L", "O"},  // overlapping
      {"--periods", "1400-1400,1500-1600,1600-1700", "L", "O"},  // empty
      {"--periods", "1460-1500,1500-1600,1600-1700", "L", "O"},  // no time
      {"--periods", p, "--window", "-1", "L", "O"},
      {"--periods", p, "--window", "5x", "L", "O"},
      {"--periods", p, "--penalty", "101", "L", "O"},
      {"--periods", p, "--penalty"},
      {"--periods", p, "--fast", "L", "O"},
  };
  // A refusal needs both signs: no options to run with, and a message for the user.
  for (const auto& args : refused) {
    JudgeCommand c = ParseJudgeCommand(args);
    EXPECT_FALSE(c.options) << testing::PrintToString(args);
    EXPECT_FALSE(c.error.empty()) << testing::PrintToString(args);
  }
}

// A period holds its first minute and ends before its last; one over midnight works too.
TEST(JudgeOptions, ThePeriodOfAMinute) {
  // The first period covers minutes 1410 to 1439 and then 0 to 29, the second 30 to 89, the third
  // 840 to 1379.
  JudgeCommand c = ParseJudgeCommand({"--periods", "2330-0030,0030-0130,1400-2300", "L", "O"});
  ASSERT_TRUE(c.options) << c.error;
  // Each pair is a minute of the day and the period expected, counted from 1, with 0 for none. The
  // minutes sit on both sides of the boundaries: 29 is still in period 1, 30 is already in period
  // 2, and 90 is in none.
  const std::vector<std::pair<int, int>> cases = {
      {23 * 60 + 29, 0}, {23 * 60 + 30, 1}, {0, 1},       {29, 1},           {30, 2},      {89, 2},
      {90, 0},           {13 * 60 + 59, 0}, {14 * 60, 3}, {22 * 60 + 59, 3}, {23 * 60, 0},
  };
  for (auto [minute, period] : cases) {
    EXPECT_EQ(PeriodOfMinute(*c.options, minute), period) << minute;
  }
}

}  // namespace
}  // namespace kal::judge

namespace kal::judge {
namespace {

// Every option --help lists is in the man page with its default, and the other way round.
TEST(JudgeOptions, HelpAndManPageNameTheSameOptions) {
  // The page is read from the source tree, so the test needs no installed copy.
  const std::string page =
      kal::test::ReadFileBytes(std::string(KALDERON_SOURCE_DIR) + "/kalderon-judge.1");
  const std::string help = JudgeUsageText();
  // This list is kept by hand: a new option is compared only once its name is added here.
  for (const char* option : {"periods", "window", "penalty", "remove-uniques", "help", "version"}) {
    const std::string name = option;
    std::string manName;
    // The man page writes a hyphen as \-, so remove-uniques is looked for as remove\-uniques.
    for (char c : name) manName += c == '-' ? std::string("\\-") : std::string(1, c);
    EXPECT_NE(help.find("--" + name), std::string::npos) << name;
    EXPECT_NE(page.find("\\-\\-" + manName), std::string::npos) << name;
  }
  // The defaults are matched as text, so changing one means changing the help, the page, these
  // lines and the first test together.
  EXPECT_NE(help.find("(default 5)"), std::string::npos);
  EXPECT_NE(page.find("Default: 5."), std::string::npos);
  EXPECT_NE(help.find("(default 0)"), std::string::npos);
  EXPECT_NE(page.find("Default: 0."), std::string::npos);
}

}  // namespace
}  // namespace kal::judge
