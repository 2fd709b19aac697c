// The STATISTICS window on the right of the main screen.
#include "screens/statistics_window.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/qso_record.h"
#include "screens/main_screen.h"

namespace kal::screens {
namespace {

// Statistics window: screen columns 62-80, rows 2-23, white on cyan.
constexpr int kStatsX1 = 62, kStatsY1 = 2, kStatsX2 = 80, kStatsY2 = 23;
constexpr int kStatsBackground = console::kCyan;
// Flips attribute bits: white on cyan, 0x3F, becomes 0x3F ^ 0x50 = 0x6F.
constexpr uint8_t kPeriodRowMask = 80;
constexpr int kTableFirstRow = 6;  // the row of period 1
constexpr int kBigBandColumn = 3, kBigPeriodColumn = 15, kBigTextRow = 15;

// Worked time: 65535 ticks to the hour, 1094 to the minute.
constexpr int32_t kTicksPerHour = 65535;
// A little more than 65535 / 60 = 1092.25, so that the last ticks of an hour still give minute 59:
// 65534 / 1094 = 59, where a divisor of 1092 would give 60.
constexpr int32_t kTicksPerMinute = 1094;

constexpr const char* kDoubleLine =
    "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD";  // 17 x "═"

// Three rows of three cp437 box characters per digit.
using Glyph = std::array<const char*, 3>;
// Indexed by the digit itself, so the order must stay 0 to 9. A row has exactly three characters,
// blanks included, and so a glyph overwrites its whole 3 by 3 block.
constexpr std::array<Glyph, 10> kBigDigitFont = {{
    {"\xC9\xCD\xBB", "\xBA \xBA", "\xC8\xCD\xBC"},     // 0
    {" \xBB ", " \xBA ", " \xCA "},                    // 1
    {"\xC9\xCD\xBB", "\xC9\xCD\xBC", "\xC8\xCD\xBC"},  // 2
    {"\xC9\xCD\xBB", " \xCD\xB9", "\xC8\xCD\xBC"},     // 3
    {"\xC9  ", "\xC8\xCD\xB9", "  \xCA"},              // 4
    {"\xC9\xCD\xBB", "\xC8\xCD\xBB", "\xC8\xCD\xBC"},  // 5
    {"\xC9\xCD\xBB", "\xCC\xCD\xBB", "\xC8\xCD\xBC"},  // 6
    {"\xC9\xCD\xBB", "  \xBA", "  \xCA"},              // 7
    {"\xC9\xCD\xBB", "\xCC\xCD\xB9", "\xC8\xCD\xBC"},  // 8
    {"\xC9\xCD\xBB", "\xC8\xCD\xB9", "\xC8\xCD\xBC"},  // 9
}};

void At(console::Console& c, int x, int y, std::string_view text) {
  console::MoveCursor(c, x, y);
  console::WriteText(c, text);
}

}  // namespace

// Digits stand four columns apart, three for the glyph and one as a gap. "160" from column 3
// starts its glyphs at columns 3, 7 and 11 and ends at 13, clear of the period digit at 15. What
// lies beyond the fourth character is dropped.
void DrawBigText(console::Console& c, int x, int y, std::string_view digits) {
  digits = digits.substr(0, std::min<std::size_t>(digits.size(), 4));
  for (std::size_t k = 0; k < digits.size(); ++k) {
    const char ch = digits[k];
    // The position comes from k, so a skipped character still leaves its four columns empty.
    if (ch < '0' || ch > '9') continue;  // only digits have glyphs
    const Glyph& glyph = kBigDigitFont[static_cast<std::size_t>(ch - '0')];
    for (int r = 0; r < 3; ++r) At(c, x + 4 * static_cast<int>(k), y + r, glyph[r]);
  }
}

void ShowStatistics(console::Console& c, const StatisticsShown& shown) {
  const scoring::ScoreTally& t = shown.tally;
  console::SetBackground(c, kStatsBackground);
  console::SetWindow(c, kStatsX1, kStatsY1, kStatsX2, kStatsY2);
  console::ClearWindow(c);
  console::SetTextColour(c, console::kWhite);

  At(c, 2, 1, kDoubleLine);
  At(c, 5, 2, " STATISTICS");
  At(c, 2, 3, kDoubleLine);
  At(c, 2, 4, "PER  QSO  POI DIS");
  At(c, 2, 5, "-----------------");
  for (int p = 1; p <= scoring::kPeriods; ++p) {
    const int row = kTableFirstRow + p - 1;
    At(c, 3, row, std::to_string(p));
    // Four digits for the whole station of several computers (one log holds three).
    console::MoveCursor(c, 5, row);
    console::WriteNumber(c, t.qsoCount[p], 4);
    console::MoveCursor(c, 9, row);
    console::WriteNumber(c, t.periodPoints[p], 5);
    console::MoveCursor(c, 15, row);
    console::WriteNumber(c, t.multCount[p][1] + t.multCount[p][2], 3);
  }
  At(c, 2, 9, "-----------------");
  At(c, 2, 10, "SUM");
  console::WriteNumber(c, scoring::TotalQsos(t), 4);
  console::WriteNumber(c, scoring::TotalPoints(t), 5);
  console::WriteText(c, " ");
  console::WriteNumber(c, scoring::TotalMultipliers(t), 3);
  At(c, 2, 11, kDoubleLine);
  At(c, 2, 12, "SCORE    ");
  console::WriteNumber(c, scoring::Score(t), 7);
  At(c, 2, 13, kDoubleLine);
  At(c, 3, 14, "BAND(m)   PERIOD");
  DrawBigText(c, kBigBandColumn, kBigTextRow, core::BandText(shown.currentBand));
  if (shown.currentPeriod >= 0 && shown.currentPeriod <= 9) {
    DrawBigText(c, kBigPeriodColumn, kBigTextRow, std::to_string(shown.currentPeriod));
  }
  At(c, 2, 18, kDoubleLine);
  At(c, 3, 19, "OWN DISTR    ");
  console::WriteText(c, shown.ownDistrict);
  At(c, 3, 20, "DB SIZE");
  console::MoveCursor(c, 13, 20);
  console::WriteNumber(c, shown.databaseSize, 5);
  // A negative count (a damaged parameter file) shows as no time worked.
  const int32_t ticks = shown.workedTicks > 0 ? shown.workedTicks : 0;
  At(c, 3, 21, "WKD TIME");
  console::MoveCursor(c, 13, 21);
  console::WriteNumber(c, ticks / kTicksPerHour, 2);
  console::WriteText(c, ":");
  console::WriteNumber(c, (ticks % kTicksPerHour) / kTicksPerMinute, 2);
  At(c, 2, 22, kDoubleLine);

  if (scoring::IsContestPeriod(shown.currentPeriod)) {
    console::HighlightRun(c, 2, kTableFirstRow + shown.currentPeriod - 1, 17, kPeriodRowMask);
  }
  screens::UseLogWindow(c);
}

}  // namespace kal::screens
