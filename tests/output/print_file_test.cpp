/*
 * Renders contest records as the printed log and checks the text, once against a stored fixture
 * and otherwise by its page, line and total layout. Each test builds its own SampleRecords,
 * changes what it needs, and passes the records, the print settings and a date to WritePrintFile.
 * ContactPages then cuts the text into pages, or the test searches it for exact fragments. Some
 * tests write the tally and the worked lists directly, so their totals need not agree with the
 * contacts in the log.
 */
#include "output/print_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/sample_log.h"
#include "platform/files/file_ops.h"
#include "test_support.h"

namespace kal::test {
namespace {

const platform::CalendarDate kToday{2026, 1, 5};

// Cuts at CR LF only, so a bare line feed stays inside its line and spoils the comparison. Text
// after the last line end gets a marker instead of passing as a complete line; text that ends
// properly adds no empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The contact pages after the cover: for each page header "PAGE : n", the lines up to the
// next form feed.
struct Page {
  int number;
  std::vector<std::string> lines;
};

// Finds pages by the header's prefix and takes the number from the rest of that line. The two
// lines before a header are read by index, so the text needs a cover ahead of the first one.
std::vector<Page> ContactPages(const std::string& text) {
  std::vector<std::string> lines = SplitLines(text);
  std::vector<Page> pages;
  const std::string header = "                           PAGE : ";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(header, 0) != 0) continue;
    EXPECT_EQ(lines[i - 1], "") << "an empty line before the page header";
    EXPECT_EQ(lines[i - 2], "\f") << "a form feed on its own line ends the page before";
    Page page{std::stoi(lines[i].substr(header.size())), {}};
    EXPECT_EQ(lines.at(i + 1), "");
    EXPECT_EQ(lines.at(i + 2), "");
    // Lines i + 1 and i + 2 are the empty ones under the header, so contacts start at i + 3. On
    // the last page that index is already past the end, which leaves the page without lines.
    for (std::size_t j = i + 3; j < lines.size() && lines[j] != "\f"; ++j) {
      page.lines.push_back(lines[j]);
    }
    pages.push_back(page);
  }
  return pages;
}

void FillContacts(SampleRecords& app, int count) {
  for (int i = 0; i < count; ++i) {
    AddContact(app, {"211226", "1200", "80", "YU7AA", "59", "59", "001", "NS", 2, 1, ""});
  }
}

TEST(PrintFile, SmallLogMatchesFixtureByteForByte) {
  SampleRecords t;
  FillSampleLog(t);
  EXPECT_EQ(output::WritePrintFile(t.Records(), t.print, kToday),
            ReadFileBytes(FixturePath("small.FIL")));
}

TEST(PrintFile, PagesHoldLinesPerPageContactsAndTheLastContactAlwaysEndsAPage) {
  struct Case {
    int linesPerPage;
    int contacts;
    std::vector<int> linesOnPages;  // pages 2, 3, ...
  };
  // In the first case contacts 1 to 30 fill page 2, 31 to 60 page 3 and 61 to 65 page 4; the break
  // after contact 65 then opens page 5.
  const std::vector<Case> cases = {
      {30, 65, {30, 30, 5, 0}},  // ends with the header of an empty page 5
      {30, 30, {30, 0}},         // one break after contact 30, not two
      {30, 0, {0}},              // only the "PAGE : 2" header after the cover
      {70, 71, {70, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.linesPerPage) + " lines, " + std::to_string(c.contacts));
    SampleRecords t;
    FillContacts(t, c.contacts);
    t.print.linesPerPage = static_cast<uint8_t>(c.linesPerPage);
    std::string text = output::WritePrintFile(t.Records(), t.print, kToday);
    std::vector<Page> pages = ContactPages(text);
    ASSERT_EQ(pages.size(), c.linesOnPages.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
      EXPECT_EQ(pages[p].number, static_cast<int>(p) + 2);
      EXPECT_EQ(pages[p].lines.size(), static_cast<std::size_t>(c.linesOnPages[p]));
    }
    // The last page is empty and the file ends right after its two empty lines.
    std::string tail =
        "\f\r\n\r\n                           PAGE : " + std::to_string(pages.back().number) +
        "\r\n\r\n\r\n";
    // Without this, a text shorter than the tail would make the unsigned subtraction wrap and
    // substr throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  }
}

TEST(PrintFile, ContactNumbersAreZeroFilledToThreeDigitsAndFourDigitsStayWhole) {
  SampleRecords t;
  FillContacts(t, 1000);
  t.print.linesPerPage = 50;
  std::vector<Page> pages = ContactPages(output::WritePrintFile(t.Records(), t.print, kToday));
  // 1000 contacts at 50 a page fill 20 pages, and the closing break adds an empty one.
  ASSERT_EQ(pages.size(), 21u);
  EXPECT_EQ(pages[0].lines[6],
            "    21-12-26  1200  80  YU7AA           59 007  59 001  NS  2  (1) ");
  // With 19 full pages before this one and 49 lines above, this is contact 19 * 50 + 50 = 1000.
  // Its fourth digit pushes the rest of the line one column to the right.
  EXPECT_EQ(pages[19].lines[49],
            "    21-12-26  1200  80  YU7AA           59 1000  59 001  NS  2  (1) ");
}

TEST(PrintFile, DistrictListsBreakAfterEveryTwentiethCode) {
  SampleRecords t;
  std::vector<std::string> codes;
  for (int i = 0; i < 41; ++i) codes.push_back({char('A' + i / 26), char('A' + i % 26)});
  for (int i = 0; i < 41; ++i) t.worked.list[1][2][static_cast<size_t>(i)].assign(codes[i]);
  t.tally.multCount[1][2] = 41;
  for (int i = 0; i < 20; ++i) t.worked.list[3][1][static_cast<size_t>(i)].assign(codes[i]);
  t.tally.multCount[3][1] = 20;

  auto codeLine = [&](int from, int to) {
    std::string line = "    ";
    for (int i = from; i < to; ++i) line += " " + codes[static_cast<size_t>(i)];
    return line;
  };
  std::string text = output::WritePrintFile(t.Records(), t.print, kToday);
  std::string forty = "     BAND 40m  (41)\r\n" + codeLine(0, 20) + "\r\n" + codeLine(20, 40) +
                      "\r\n" + codeLine(40, 41) + "\r\n\r\n";
  EXPECT_NE(text.find("     PERIOD 1\r\n     BAND 80m  (0)\r\n    \r\n" + forty),
            std::string::npos);
  EXPECT_EQ(codeLine(0, 20).size(), 64u);
  // Exactly twenty codes still break after the twentieth, so a line of four spaces follows the
  // full one.
  std::string twenty = "     PERIOD 3\r\n     BAND 80m  (20)\r\n" + codeLine(0, 20) +
                       "\r\n    \r\n     BAND 40m  (0)\r\n    \r\n\r\n";
  EXPECT_NE(text.find(twenty), std::string::npos);
}

TEST(PrintFile, ClaimedScoreIsTheFullProductEvenBeyondSixteenBits) {
  struct Case {
    uint16_t points;
    std::string pointsText;
    std::string score;  // after the 32-character label
  };
  // There are 60 + 50 = 110 multipliers: 600 * 110 = 66000 and 1000 * 110 = 110000, both above
  // 65535. Cut to 16 bits, the first would print as 464.
  for (const Case& c : {Case{600, " 600", "66000"}, Case{1000, "1000", "110000"}}) {
    SampleRecords t;
    t.tally.qsoCount[1] = 255;
    t.tally.periodPoints[1] = c.points;
    t.tally.multCount[1][1] = 60;
    t.tally.multCount[2][2] = 50;
    std::string text = output::WritePrintFile(t.Records(), t.print, kToday);
    EXPECT_NE(text.find("\r\n       CLAIMED SCORE            " + c.score + "\r\n"),
              std::string::npos)
        << c.points;
    EXPECT_NE(text.find("\r\n       SUM       255     " + c.pointsText + "     110\r\n"),
              std::string::npos);
  }
}

TEST(PrintFile, EmptyLogStillHasCoverSummaryAndSecondPageHeader) {
  SampleRecords t;
  t.print.linesPerPage = 30;
  std::string text = output::WritePrintFile(t.Records(), t.print, {1999, 3, 5});
  EXPECT_NE(text.find("\r\n       SUM         0        0       0\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n       CLAIMED SCORE                0\r\n"), std::string::npos);
  EXPECT_NE(text.find("    ***** K A L D E R O N    T E S T  1999 *****\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n      DATE  5-3-1999                   SIGNATURE................\r\n"
                      "\f\r\n\r\n                           PAGE : 2\r\n\r\n\r\n"),
            std::string::npos);
  // With no contacts there is no break after a last one, so page 2 is also the final page.
  EXPECT_EQ(text.find("PAGE : 3"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 6), "\r\n\r\n\r\n");
}

}  // namespace
}  // namespace kal::test
