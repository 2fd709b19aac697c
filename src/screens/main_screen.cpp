#include "screens/main_screen.h"

#include <string>

#include "core/version.h"

namespace kal::screens {

using namespace console;
namespace {

// The help hint and the clock bar label, white on cyan.
constexpr int kHelpHintX1 = 62, kHelpHintY1 = 24, kHelpHintX2 = 80, kHelpHintY2 = 25;
constexpr int kClockBarX1 = 62, kClockBarY1 = 1, kClockBarX2 = 80, kClockBarY2 = 1;
constexpr std::string_view kHelpHintText = "    Alt-H   HELP";
constexpr std::string_view kClockBarLabel = " TIME -";

// The header box, white on red; positions inside it are relative to its window.
constexpr int kHeaderX1 = 2, kHeaderY1 = 1, kHeaderX2 = 60, kHeaderY2 = 5;
constexpr int kTitleBoxX1 = 4, kTitleBoxY1 = 1, kTitleBoxX2 = 56, kTitleBoxY2 = 3;
constexpr int kTitleX = 9, kTitleY = 2;
constexpr int kFileX = 5, kFileY = 4, kCallX = 5, kCallY = 5;
constexpr int kDbaseX = 33, kDbaseY = 4, kChkX = 33, kChkY = 5;
constexpr std::string_view kDbaseLabel = "DBASE     :  ", kChkLabel = "CHK       :  ";
// The memory line, white on brown.
constexpr int kMemoryX1 = 3, kMemoryX2 = 38, kMemoryRow = 25;
constexpr std::string_view kTitleText = "K A L D E R O N   T E S T   L O G  ver ";

// The whole terminal.
constexpr int kScreenX1 = 1, kScreenY1 = 1, kScreenX2 = 80, kScreenY2 = 25;
// The areas SelectArea picks: the header box and the check area below the log frame.
constexpr int kHeaderArea = 1, kCheckArea = 2;
constexpr int kCheckAreaX1 = 1, kCheckAreaY1 = 19, kCheckAreaX2 = 60, kCheckAreaY2 = 25;

// The log frame around the log window, drawn on the whole screen.
constexpr int kFrameX1 = 1, kFrameY1 = 6, kFrameX2 = 61, kFrameY2 = 18;
constexpr int kTitleRowX = 7, kTitleRowY = 6;
constexpr std::string_view kColumnTitleRow =
    "#\xCD\xCDUTC\xCD\xCD\xCD\xCD"
    "CALL\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCDRS\xCD\xCDRR\xCD\xCDNRR\xCD\xCD"
    "DIS\xCD"
    "BA\xCDPOI\xCDMUL\xCDPER";
constexpr uint8_t kDoubleLine = 0xCD;

// Widths of the runs cleared before the first seven fields of a line (one more cell is
// cleared than the width says). The number received clears all four of its cells, so a
// three-digit number drawn where a four-digit one stood shows no stale digit.
constexpr int kNumberWidth = 4, kTimeWidth = 4, kCallWidth = 14, kReportWidth = 3,
              kNumberReceivedWidth = 3, kDistrictWidth = 4;

void ClearLogRow(Console& c, int row) {
  int width = WindowWidth(c);
  // The last cell is written directly: text output there would scroll the bottom row.
  MoveCursor(c, 1, row);
  WriteText(c, std::string(static_cast<size_t>(width - 1), ' '));
  MoveCursor(c, width, row);
  WriteCellAtCursor(c, ' ', c.attr);
}

}  // namespace

void UseLogWindow(Console& c) {
  SetWindow(c, kLogWindowX1, kLogWindowY1, kLogWindowX2, kLogWindowY2);
  SetBackground(c, kGreen);
  SetTextColour(c, kWhite);
}

void DrawHeaderBox(Console& c, std::string_view logName, std::string_view ownCall, bool dbaseOn,
                   bool chkOn) {
  SetTextColour(c, kWhite);
  SetBackground(c, kCyan);
  SetWindow(c, kHelpHintX1, kHelpHintY1, kHelpHintX2, kHelpHintY2);
  ClearWindow(c);
  WriteText(c, kHelpHintText);

  SetWindow(c, kClockBarX1, kClockBarY1, kClockBarX2, kClockBarY2);
  ClearWindow(c);
  WriteText(c, kClockBarLabel);

  SetBackground(c, kRed);
  SetWindow(c, kHeaderX1, kHeaderY1, kHeaderX2, kHeaderY2);
  ClearWindow(c);
  DrawDoubleBox(c, kTitleBoxX1, kTitleBoxY1, kTitleBoxX2, kTitleBoxY2, kWhite);

  SetTextColour(c, kWhite);
  MoveCursor(c, kTitleX, kTitleY);
  WriteText(c, std::string(kTitleText) + kVersion);
  MoveCursor(c, kFileX, kFileY);
  WriteText(c, "F I L E   :   " + UpperCase(logName));
  MoveCursor(c, kCallX, kCallY);
  WriteText(c, "C A L L   :   " + std::string(ownCall));
  MoveCursor(c, kDbaseX, kDbaseY);
  WriteText(c, std::string(kDbaseLabel) + (dbaseOn ? "ON  " : "OFF "));
  MoveCursor(c, kChkX, kChkY);
  WriteText(c, std::string(kChkLabel) + (chkOn ? "ON " : "OFF"));
}

void ShowSwitchValue(Console& c, HeaderSwitch which, bool on, bool shown) {
  SelectArea(c, kRed, kWhite, kHeaderArea, false);
  if (which == HeaderSwitch::Dbase) {
    MoveCursor(c, kDbaseX + static_cast<int>(kDbaseLabel.size()), kDbaseY);
  } else {
    MoveCursor(c, kChkX + static_cast<int>(kChkLabel.size()), kChkY);
  }
  if (shown) WriteText(c, on ? "ON " : "OFF");
}

void ShowMemoryLine(Console& c, long long available) {
  SetWindow(c, kMemoryX1, kMemoryRow, kMemoryX2, kMemoryRow);
  SetBackground(c, kBrown);
  SetTextColour(c, kWhite);
  ClearWindow(c);
  WriteText(c, "  Memory available for ");
  WriteNumber(c, available);
  WriteText(c, " QSO`s");
}

void WriteInRow(Console& c, int column, int row, std::string_view text) {
  MoveCursor(c, column, row);
  WriteText(c, text);
}

void ShowPoints(Console& c, int row, int points) {
  MoveCursor(c, kPointsColumn, row);
  WriteNumber(c, points);
}

void EndLogLine(Console& c, int row) {
  MoveCursor(c, 1, row);
  WriteLineEnd(c);
}

void DrawLogFrame(Console& c) {
  SetWindow(c, 1, 1, 80, 25);
  DrawDoubleBox(c, kFrameX1, kFrameY1, kFrameX2, kFrameY2, kLightGrey);
  MoveCursor(c, kTitleRowX, kTitleRowY);
  for (char ch : kColumnTitleRow) {
    auto byte = static_cast<uint8_t>(ch);
    SetTextColour(c, byte == kDoubleLine ? kLightGrey : kLightCyan);
    WriteChar(c, byte);
  }
  // White before the clear too, so that the blank window cells are white on green as well.
  UseLogWindow(c);
  ClearWindow(c);
}

void PaintField(Console& c, int column, int row, int width, std::string_view text) {
  MoveCursor(c, column, row);
  WriteText(c, std::string(static_cast<size_t>(width + 1), ' '));
  MoveCursor(c, column, row);
  WriteText(c, text);
}

void DrawLogLine(Console& c, const core::ContestLog& log, int index, int row) {
  if (index < 1 || index > log.capacity || static_cast<size_t>(index) > log.records.size()) {
    ClearLogRow(c, row);
    return;
  }
  const core::QsoRecord& r = log.Slot(index);
  // In this order: the call's and the district's cleared runs reach into the next field.
  PaintField(c, kNumberColumn, row, kNumberWidth, r.number.view());
  PaintField(c, kTimeColumn, row, kTimeWidth, r.time.view());
  PaintField(c, kCallColumn, row, kCallWidth, r.call.view());
  PaintField(c, kRstSentColumn, row, kReportWidth, r.rstSent.view());
  PaintField(c, kRstReceivedColumn, row, kReportWidth, r.rstReceived.view());
  PaintField(c, kNumberReceivedColumn, row, kNumberReceivedWidth, r.numberReceived.view());
  PaintField(c, kDistrictColumn, row, kDistrictWidth, r.district.view());

  MoveCursor(c, kMultiplierColumn, row);
  WriteText(c, "  ");
  MoveCursor(c, kMultiplierColumn, row);
  WriteText(c, r.multiplier.view());
  MoveCursor(c, kBandColumn, row);
  WriteText(c, "  ");
  MoveCursor(c, kBandColumn, row);
  WriteText(c, r.band.view());
  MoveCursor(c, kPointsColumn, row);
  WriteNumber(c, r.points);
  MoveCursor(c, kPeriodColumn, row);
  WriteText(c, "(");
  WriteNumber(c, r.period);
  WriteText(c, ")");
}

void DrawLogPage(Console& c, const core::ContestLog& log, PageDirection direction) {
  int first = log.currentIndex;
  if (direction == PageDirection::CurrentAtBottom) first -= kLogRows - 1;
  for (int k = 0; k < kLogRows; ++k) DrawLogLine(c, log, first + k, k + 1);
}

int FillLogWindow(Console& c, const core::ContestLog& log) {
  int logged = log.nextIndex - 1;
  int row = 1;
  int currentRow = 1;
  int first = logged > kLogRows - 1 ? logged - (kLogRows - 1) : 1;
  for (int i = first; i <= logged + 1; ++i) {
    DrawLogLine(c, log, i, row);
    if (row <= kLogRows - 1) {
      ++row;
      ++currentRow;
    } else {
      // On the bottom row the line end scrolls the window up and blanks the row.
      WriteLineEnd(c);
    }
  }
  return currentRow - 1;
}

void SelectArea(console::Console& c, int background, int textColour, int area, bool clear) {
  console::SetBackground(c, background);
  if (area == kHeaderArea) {
    console::SetWindow(c, kHeaderX1, kHeaderY1, kHeaderX2, kHeaderY2);
  } else if (area == kCheckArea) {
    console::SetWindow(c, kCheckAreaX1, kCheckAreaY1, kCheckAreaX2, kCheckAreaY2);
  }
  if (clear) console::ClearWindow(c);
  console::SetTextColour(c, textColour);
}

void ResumeEntryBackground(console::Console& c) {
  console::SetBackground(c, console::kGreen);
}

void ResumeEntryColours(console::Console& c) {
  console::SetBackground(c, console::kGreen);
  console::SetTextColour(c, console::kWhite);
}

void PlaceCallCursor(console::Console& c, int row) {
  console::MoveCursor(c, kCallColumn, row);
}

void ClearWholeScreen(console::Console& c) {
  console::SetWindow(c, kScreenX1, kScreenY1, kScreenX2, kScreenY2);
  console::ClearWindow(c);
}

}  // namespace kal::screens
