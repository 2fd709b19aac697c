/*
 * Sets the tally, band, period and other figures in the app by hand, draws the statistics window,
 * and compares its text and colours cell by cell. The window covers columns 62 to 80 and rows 2 to
 * 23, and drawing it must leave the log window current. The totals and the score are worked out
 * from the per-period figures, so the tests set only those. The last test draws the large digits
 * used for band and period directly.
 */
#include "screens/statistics_window.h"

#include "console/console.h"
#include "control/contact_scoring.h"
#include "scoring/score_tally.h"
#include "scoring/scoring_fixture.h"

namespace kal::test {
namespace {

using control::ShowStatistics;

// The 80 is decimal, that is 0x50, so the highlighted attribute is 0x3F ^ 0x50 = 0x6F: the white
// foreground stays and only the background changes.
constexpr uint8_t kWhiteOnCyan = 0x3F, kHighlighted = 0x3F ^ 80, kWhiteOnGreen = 0x2F;

// Entry i of the result is screen row i + 2, so the line of period 1, entry 5, is on row 7.
std::vector<std::string> StatisticsRows(const App& app) {
  std::vector<std::string> rows;
  for (int row = 2; row <= 23; ++row) rows.push_back(RowText(app, row, 62, 80));
  return rows;
}

void ExpectLogWindowCurrent(const App& app) {
  const console::Console& w = app.console;
  EXPECT_EQ((std::array{w.x1, w.y1, w.x2, w.y2}), (std::array<uint8_t, 4>{2, 7, 60, 17}));
  EXPECT_EQ(w.attr, kWhiteOnGreen);
}

class Statistics : public ScoringTest {};

TEST_F(Statistics, WindowForTheFirstContact) {
  Store({"AB1CD", "80", 1, "AD"});
  app.header.ownDistrict.assign("KB");
  app.log.currentIndex = 1;
  scoring::CheckMultiplier(app.log, app.header.ownDistrict.view(), app.tally, app.worked, 1);
  app.tally.qsoCount[1] = 1;
  app.tally.periodPoints[1] = 2;
  app.db.dbCount = 1234;
  // 65535 ticks make the hour and 4 * 1094 the four minutes; the further 100 are too few for a
  // fifth, so "1: 4" is shown, padded with a blank rather than a zero.
  app.workedTime.ticks = 65535 + 4 * 1094 + 100;
  app.slot.currentBand = 1;
  app.slot.currentPeriod = 1;

  ShowStatistics(app);

  const std::string line = " " + std::string("═════════════════") + " ";
  const std::vector<std::string> expected = {
      line,
      "     STATISTICS    ",
      line,
      " PER  QSO  POI DIS ",
      " ----------------- ",
      "  1    1    2   1  ",
      "  2    0    0   0  ",
      "  3    0    0   0  ",
      " ----------------- ",
      " SUM   1    2   1  ",
      line,
      " SCORE          2  ",
      line,
      "  BAND(m)   PERIOD ",
      "  ╔═╗ ╔═╗      ╗   ",
      "  ╠═╣ ║ ║      ║   ",
      "  ╚═╝ ╚═╝      ╩   ",
      line,
      "  OWN DISTR    KB  ",
      "  DB SIZE    1234  ",
      "  WKD TIME   1: 4  ",
      line,
  };
  EXPECT_EQ(StatisticsRows(app), expected);
  for (int row = 2; row <= 23; ++row) {
    for (int col = 62; col <= 80; ++col) {
      // The highlight marks the current period's line but leaves the window's outer columns, 62
      // and 80, in the normal colour.
      bool lit = row == 7 && col >= 63 && col <= 79;
      EXPECT_EQ(AttrAt(app, col, row), lit ? kHighlighted : kWhiteOnCyan) << col << "," << row;
    }
  }
  ExpectLogWindowCurrent(app);
}

TEST_F(Statistics, PeriodBandAndLargeFigures) {
  app.tally.qsoCount = {0, 300, 0, 0};
  app.tally.periodPoints = {0, 600, 0, 0};
  // The first index is the period, with entry 0 unused: period 1 has 30 + 20 = 50 districts and
  // period 2 has 60. The score multiplies the totals, 600 * 110 = 66000, so the districts of
  // period 2 count even though it has no points.
  app.tally.multCount = {{{0, 0, 0}, {0, 30, 20}, {0, 30, 30}, {0, 0, 0}}};
  app.slot.currentBand = 2;
  for (int period = 1; period <= 3; ++period) {
    app.slot.currentPeriod = period;
    ShowStatistics(app);
    EXPECT_EQ(RowText(app, 7, 62, 80), "  1  300  600  50  ");
    EXPECT_EQ(RowText(app, 8, 62, 80), "  2    0    0  60  ");
    EXPECT_EQ(RowText(app, 11, 62, 80), " SUM 300  600 110  ");
    EXPECT_EQ(RowText(app, 13, 62, 80), " SCORE      66000  ");
    EXPECT_EQ(RowText(app, 16, 64, 70), "╔   ╔═╗");  // "40"
    const char* periodGlyphs[] = {" ╗ ", "╔═╗", "╔═╗"};
    EXPECT_EQ(RowText(app, 16, 76, 78), periodGlyphs[period - 1]);
    // The digits 2 and 3 have the same top row, so only this middle row tells them apart.
    EXPECT_EQ(RowText(app, 17, 76, 78), period == 1 ? " ║ " : period == 2 ? "╔═╝" : " ═╣");
    // Period p is on row p + 6. Checking all three lines on each pass shows that the previous
    // period's highlight is removed when the window is redrawn.
    for (int p = 1; p <= 3; ++p) {
      EXPECT_EQ(AttrAt(app, 63, p + 6), p == period ? kHighlighted : kWhiteOnCyan) << period;
      EXPECT_EQ(AttrAt(app, 79, p + 6), p == period ? kHighlighted : kWhiteOnCyan) << period;
      EXPECT_EQ(AttrAt(app, 62, p + 6), kWhiteOnCyan) << period;
    }
  }
}

// A whole station of four computers of 999 contacts each reads right in every column.
TEST_F(Statistics, TheWholeStationsFourDigitCountsFit) {
  app.tally.qsoCount = {0, 1999, 1000, 997};
  app.tally.periodPoints = {0, 3998, 2000, 1994};
  app.tally.multCount = {{{0, 0, 0}, {0, 60, 60}, {0, 5, 5}, {0, 0, 1}}};
  ShowStatistics(app);
  EXPECT_EQ(RowText(app, 7, 62, 80), "  1 1999 3998 120  ");
  EXPECT_EQ(RowText(app, 8, 62, 80), "  2 1000 2000  10  ");
  EXPECT_EQ(RowText(app, 9, 62, 80), "  3  997 1994   1  ");
  // 1999 + 1000 + 997 = 3996 takes all four cells and touches the SUM label. The score below is
  // 7992 * 131 = 1046952.
  EXPECT_EQ(RowText(app, 11, 62, 80), " SUM3996 7992 131  ");
  EXPECT_EQ(RowText(app, 13, 62, 80), " SCORE    1046952  ");
}

TEST_F(Statistics, BigDigitFont) {
  // With the window set to the full screen, the positions given to DrawBigText are also screen
  // positions. A digit is three cells wide and three rows high with a blank column between digits,
  // so four digits take 15 cells.
  console::SetWindow(app.console, 1, 1, 80, 25);
  console::ClearWindow(app.console);
  screens::DrawBigText(app.console, 1, 1, "0123");
  screens::DrawBigText(app.console, 1, 5, "4567");
  screens::DrawBigText(app.console, 1, 9, "89");
  EXPECT_EQ(RowText(app, 1, 1, 15), "╔═╗  ╗  ╔═╗ ╔═╗");
  EXPECT_EQ(RowText(app, 2, 1, 15), "║ ║  ║  ╔═╝  ═╣");
  EXPECT_EQ(RowText(app, 3, 1, 15), "╚═╝  ╩  ╚═╝ ╚═╝");
  EXPECT_EQ(RowText(app, 5, 1, 15), "╔   ╔═╗ ╔═╗ ╔═╗");
  EXPECT_EQ(RowText(app, 6, 1, 15), "╚═╣ ╚═╗ ╠═╗   ║");
  EXPECT_EQ(RowText(app, 7, 1, 15), "  ╩ ╚═╝ ╚═╝   ╩");
  EXPECT_EQ(RowText(app, 9, 1, 7), "╔═╗ ╔═╗");
  EXPECT_EQ(RowText(app, 10, 1, 7), "╠═╣ ╚═╣");
  EXPECT_EQ(RowText(app, 11, 1, 7), "╚═╝ ╚═╝");
}

}  // namespace
}  // namespace kal::test
