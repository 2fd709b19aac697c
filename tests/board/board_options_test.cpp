// kalderon-board's command line: the live board or the final results, where it listens, the
// sponsor's login; what is wrong named with its option; --help and the man page agreeing.
#include "board/board_options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "nats_access_fixture.h"
#include "test_support.h"

namespace kal::board {
namespace {

class BoardOptionsTest : public test::InTempDir {};

TEST_F(BoardOptionsTest, TheLiveBoardTheFinalResultsAndWhereTheyAreServed) {
  std::string problem;
  auto live = ParseBoardArguments({"--results", "nats://sponsor/kal.2026"}, problem);
  ASSERT_TRUE(live) << problem;
  EXPECT_EQ(live->url, "nats://sponsor:4222");
  EXPECT_EQ(live->subject, "kal.2026");
  EXPECT_EQ(live->address, "127.0.0.1");
  EXPECT_EQ(live->port, 8080);
  EXPECT_EQ(live->staleSeconds, 240);
  test::WriteFileWithMode("pw", "s3cret\n", 0600);
  live = ParseBoardArguments(
      {"--results=nats://10.0.0.5:4300/live", "--listen=[::1]:9000", "--stale-after", "600",
       "--results-user", "board", "--results-password-file", "pw"},
      problem);
  ASSERT_TRUE(live) << problem;
  EXPECT_EQ(live->url, "nats://10.0.0.5:4300");
  EXPECT_EQ(live->address, "::1");
  EXPECT_EQ(live->port, 9000);
  EXPECT_EQ(live->staleSeconds, 600);
  EXPECT_EQ(live->access.user, "board");
  EXPECT_EQ(live->access.password, "s3cret");
  const auto final = ParseBoardArguments({"--final", "OUT", "--listen", "0.0.0.0:80"}, problem);
  ASSERT_TRUE(final) << problem;
  EXPECT_EQ(final->finalDirectory, "OUT");
  EXPECT_EQ(final->address, "0.0.0.0");
}

TEST_F(BoardOptionsTest, WhatIsWrongIsNamedWithItsOption) {
  test::WriteFileWithMode("open-pw", "s3cret\n", 0644);
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{}, "give either --results URL (live) or --final DIR (after the contest)"},
      {{"--results=nats://a/b", "--final=OUT"},
       "give either --results URL (live) or --final DIR (after the contest)"},
      {{"--results=nats://a/b.*"},
       "--results: 'nats://a/b.*' is not nats://HOST[:PORT]/SUBJECT (words joined by '.', no '*' "
       "or '>')"},
      {{"--results=nats://a"},
       "--results: 'nats://a' is not nats://HOST[:PORT]/SUBJECT (words joined by '.', no '*' or "
       "'>')"},
      {{"--results=nats://a/b", "--listen=8080"},
       "--listen: '8080' is not ADDRESS:PORT (127.0.0.1:8080, [::1]:8080)"},
      {{"--results=nats://a/b", "--listen=1.2.3.4:0"},
       "--listen: '1.2.3.4:0' is not ADDRESS:PORT (127.0.0.1:8080, [::1]:8080)"},
      {{"--results=nats://a/b", "--stale-after=0"}, "--stale-after takes seconds from 1 to 86400"},
      {{"--results=nats://a/b", "--results-user=board"},
       "--results-user and --results-password-file go together"},
      {{"--results=nats://a/b", "--results-user=board", "--results-password-file=open-pw"},
       "--results-password-file: 'open-pw' is open to others (permissions 0644): only its owner "
       "may read it (chmod 600)"},
      {{"--final=OUT", "--results-ca=ca.pem"}, "--results-ca goes with --results"},
      {{"--results=nats://a/b", "--results=nats://c/d"}, "--results is given twice"},
      {{"--listen"}, "--listen needs a value"},
      {{"--results=nats://a/b", "extra"}, "unknown option or operand 'extra'"},
  };
  for (const auto& c : cases) {
    std::string problem;
    EXPECT_FALSE(ParseBoardArguments(c.args, problem));
    EXPECT_EQ(problem, c.problem);
  }
}

// The options --help lists are those the man page describes.
TEST(BoardDocsTest, HelpAndManPageNameTheSameOptions) {
  const auto options = [](const std::string& text, const std::regex& pattern) {
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it)
      found.insert((*it)[1]);
    return found;
  };
  std::ifstream page(KALDERON_SOURCE_DIR "/kalderon-board.1");
  std::stringstream text;
  text << page.rdbuf();
  const std::string man = std::regex_replace(text.str(), std::regex(R"(\\-)"), "-");
  const std::set<std::string> inMan = options(man, std::regex(R"(\n\.BI? --([a-z-]+))"));
  const std::set<std::string> inHelp = options(BoardUsage(), std::regex(R"(\n  --([a-z-]+))"));
  EXPECT_EQ(inHelp, inMan);
  EXPECT_EQ(inHelp.count("results-ca"), 1u);
  EXPECT_EQ(inHelp.size(), 10u);
}

}  // namespace
}  // namespace kal::board
