// The checked results read from kalderon-judge's directory and the pages made of them: the
// claimed score beside the checked one per category, a report page per entrant, everything
// from the files escaped, nothing outside the results served.
#include "board/final_results.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "board/final_page.h"
#include "judge/contest_simulator.h"
#include "judge/judge_fixture.h"
#include "test_support.h"

namespace kal::board {
namespace {

// The fixture lays out a small results directory by hand, so a test can compare exact values and
// then spoil single files. The calls are chosen for trouble: one holds a slash, one holds markup,
// and the markup one is also a quoted CSV field.
class FinalResultsTest : public test::InTempDir {
 protected:
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / "out" / name, std::ios::binary) << text;
  }
  void SetUp() override {
    test::InTempDir::SetUp();
    std::filesystem::create_directory(dir / "out");
    // Three of the four rows are good. The last has x for its claimed score, so it is refused by
    // itself and counted while the others still load. One row ends in CRLF, which must not stick
    // to the rank field.
    Write("results.csv",
          "call,category,claimed_score,qsos,points,multipliers,score,rank\n"
          "S59ABC,A,120,10,20,5,100,1\r\n"
          "S5/YU1AB,A,90,9,18,5,90,2\n"
          "\"<b>X</b>\",B,10,1,2,1,2,1\n"
          "broken,A,x,1,2,3,4,5\n");
    Write("checks.csv",
          "call,line,finding,detail\n"
          "S59ABC,12,not in the other log,\"OK1XYZ, 14:02\"\n"
          "S59ABC,30,busted call,\"S51\"\"X\"\" <i>\"\n");
    Write("S59ABC.txt", "Report of S59ABC\n<script>alert(1)</script>\n");
    // The call S5/YU1AB has its report under S5-YU1AB.txt, because a slash cannot stand in a file
    // name. Looking a report up by call has to make the same change.
    Write("S5-YU1AB.txt", "Report of S5/YU1AB\n");
  }
};

TEST_F(FinalResultsTest, TheResultsAndFindingsAreReadFromTheJudgesFiles) {
  std::string problem;
  const auto results = ReadFinalResults((dir / "out").string(), problem);
  ASSERT_TRUE(results) << problem;
  ASSERT_EQ(results->lines.size(), 3u);
  EXPECT_EQ(results->refusedLines, 1u);
  EXPECT_EQ(results->lines[1].call, "S5/YU1AB");
  EXPECT_EQ(results->lines[0].claimed, 120u);
  EXPECT_EQ(results->lines[0].score, 100u);
  EXPECT_EQ(results->lines[2].call, "<b>X</b>");
  ASSERT_EQ(results->findings.size(), 2u);
  // The comma inside the quotes belongs to the detail. Splitting the row at every comma would give
  // five fields instead of four.
  EXPECT_EQ(results->findings[0].detail, "OK1XYZ, 14:02");
  EXPECT_EQ(results->findings[1].detail, "S51\"X\" <i>");
  EXPECT_EQ(ReadReport(*results, "S5/YU1AB"), "Report of S5/YU1AB\n");
  // Only an entrant's report, by its own name.
  EXPECT_FALSE(ReadReport(*results, "../out/S59ABC"));
}

// Three directories are refused in turn: one that does not exist, one whose header lacks the
// expected columns, and one whose results.csv is a symbolic link.
TEST_F(FinalResultsTest, ADirectoryWithoutTheResultsIsRefused) {
  std::string problem;
  EXPECT_FALSE(ReadFinalResults((dir / "none").string(), problem));
  EXPECT_NE(problem.find("is no results file of kalderon-judge"), std::string::npos) << problem;
  Write("results.csv", "call,score\nS59ABC,1\n");
  EXPECT_FALSE(ReadFinalResults((dir / "out").string(), problem));
  std::filesystem::remove(dir / "out" / "results.csv");
  std::filesystem::create_symlink(dir / "elsewhere.csv", dir / "out" / "results.csv");
  // The link's target gets a correct header, so the link itself is the only reason left for the
  // refusal.
  std::ofstream(dir / "elsewhere.csv") << "call,category,claimed_score,qsos,points,multipliers,"
                                          "score,rank\n";
  EXPECT_FALSE(ReadFinalResults((dir / "out").string(), problem));
}

TEST_F(FinalResultsTest, ThePagesShowTheFilesTextsAsText) {
  std::string problem;
  const auto results = ReadFinalResults((dir / "out").string(), problem);
  ASSERT_TRUE(results);
  const std::string page = FinalPage(*results);
  EXPECT_EQ(page.find("<b>X"), std::string::npos);
  // The same call is encoded in two ways: percent-encoded in the address, where its slash becomes
  // %2F and stays within one path segment, and HTML-escaped in the visible text.
  EXPECT_NE(page.find("<a href=\"/report/%3Cb%3EX%3C%2Fb%3E\">&lt;b&gt;X&lt;/b&gt;</a>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<a href=\"/report/S5%2FYU1AB\">S5/YU1AB</a></th><td>90</td><td>9</td>"
                      "<td>18</td><td>5</td><td>90</td><td>0</td>"),
            std::string::npos)
      << page;
  // The last cell is the checked score minus the claimed one, here 100 - 120 = -20. The row of
  // S5/YU1AB above has 90 - 90 = 0.
  EXPECT_NE(page.find("<td>120</td><td>10</td><td>20</td><td>5</td><td>100</td><td>-20</td>"),
            std::string::npos);
  const auto report = ReportPage(*results, "S59ABC");
  ASSERT_TRUE(report);
  EXPECT_NE(report->find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(report->find("S51&quot;X&quot; &lt;i&gt;"), std::string::npos);
  EXPECT_EQ(report->find("<script"), std::string::npos);
  EXPECT_FALSE(ReportPage(*results, "NOBODY"));

  const platform::web::HttpRoutes routes = FinalRoutes(*results);
  EXPECT_EQ(routes.answer({"/report/S59ABC", ""}).status, 200);
  EXPECT_EQ(routes.answer({"/report/NOBODY", ""}).status, 404);
  // The file exists in the directory, yet the routes answer 404 for it.
  EXPECT_EQ(routes.answer({"/results.csv", ""}).status, 404);
}

// Doubled quotes give one quote, a lone comma gives two empty fields, a blank line gives no row,
// and the last row needs no line end. A quote still open at the end refuses the whole text.
TEST(CsvTest, QuotedFieldsLineEndsAndAnOpenQuote) {
  const auto rows = ReadCsv("a,\"b,c\",\"d\"\"e\"\r\n,\n\nx");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0], (std::vector<std::string>{"a", "b,c", "d\"e"}));
  EXPECT_EQ((*rows)[1], (std::vector<std::string>{"", ""}));
  EXPECT_EQ((*rows)[2], (std::vector<std::string>{"x"}));
  EXPECT_FALSE(ReadCsv("a,\"b\n"));
}

}  // namespace
}  // namespace kal::board

namespace kal::test {
namespace {

// What kalderon-judge really writes for a simulated contest is what the board reads: every
// entrant, every finding and every report.
class BoardOnJudgeTest : public JudgeTest {};

TEST_F(BoardOnJudgeTest, TheJudgesDirectoryIsReadWhole) {
  SimulatorSettings settings;
  settings.entrants = 12;
  settings.contactsPerLog = 30;
  WriteContestFiles(SimulateContest(settings), (dir / "LOGS").string());
  // The logs must be written before this call, and the directory OUT is read only after it.
  Judge();
  std::string problem;
  const auto results = board::ReadFinalResults((dir / "OUT").string(), problem);
  ASSERT_TRUE(results) << problem;
  EXPECT_EQ(results->refusedLines, 0u);
  ASSERT_EQ(results->lines.size(), Results().size());
  EXPECT_EQ(results->findings.size(), Findings().size());
  for (const board::FinalLine& line : results->lines) {
    const auto report = board::ReadReport(*results, line.call);
    ASSERT_TRUE(report) << line.call;
    EXPECT_TRUE(report->starts_with("The log of " + line.call)) << *report;
    // Index 6 is the score column, counting the call as 0, in the header order call, category,
    // claimed_score, qsos, points, multipliers, score, rank.
    EXPECT_EQ(std::to_string(line.score), Results()[line.call][6]);
  }
}

}  // namespace
}  // namespace kal::test
