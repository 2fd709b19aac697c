#include "screens/clock_display.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/line_input.h"
#include "core/qso_time.h"
#include "platform/common/concat.h"

namespace kal::screens {

using namespace console;

namespace {

// The clock's place in the clock bar: screen row 1, columns 71-78.
constexpr int kClockRow = 1;
constexpr int kClockColumn = 71;

// The " TIME OK? " dialog.
constexpr int kTimeX1 = 45, kTimeY1 = 10, kTimeX2 = 72, kTimeY2 = 13;
// One row more for the other stations' time, on its third interior row.
constexpr int kNetTimeY2 = 14, kNetRow = 3;
// The QSO date/time correction, titled with the contact's call.
constexpr int kQsoX1 = 35, kQsoY1 = 10, kQsoX2 = 62, kQsoY2 = 13;
constexpr TextAttribute kDialogTitleAttr = 10, kDialogFrameAttr = 11;
// Interior positions shared by both dialogs.
constexpr int kLabelColumn = 2, kInputColumn = 9, kTimeRow = 1, kDateRow = 2;
constexpr int kTimeInputLength = 5, kDateInputLength = 7;

// The notes of the QSO date/time correction for a value it refuses.
constexpr std::string_view kNoSuchTime = " No such time (HHMM) ";
constexpr std::string_view kNoSuchDate = " No such date (DDMMYY) ";
constexpr int kRefusalColumn = 3;  // on the bottom frame row, after two frame characters

std::string_view Stored(std::string_view typed, std::size_t capacity) {
  return typed.substr(0, std::min(typed.size(), capacity));
}

// The dialog's bottom frame row, as drawn.
std::vector<Cell> FrameRow(const Console& c) {
  return CopyRowFromScreen(c, kQsoY2, kQsoX1, kQsoX2);
}

void RestoreFrameRow(Console& c, const std::vector<Cell>& row) {
  CopyRowToScreen(c, kQsoY2, kQsoX1, row);
}

// Writes the note into the bottom frame row; the window and colours stay as they were.
void ShowRefusal(Console& c, std::string_view note) {
  const WindowState state = SaveWindowState(c);
  SetWindow(c, kQsoX1, kQsoY2, kQsoX2, kQsoY2);
  MoveCursor(c, kRefusalColumn, 1);
  SetTextColour(c, kYellow);
  WriteText(c, note);
  RestoreWindowState(c, state);
}

// The value of two typed characters; anything but two digits counts as 0.
int PairValue(std::string_view text, size_t first) {
  if (text.size() < first + 2) return 0;
  char a = text[first], b = text[first + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
  return (a - '0') * 10 + (b - '0');
}

void SetTimeFromText(platform::Clock& clock, platform::ProgramTime& time, std::string_view text) {
  // A time needs all four digits hhmm; a shorter text leaves the clock as it is.
  if (text.size() < 4) return;
  platform::SetProgramTime(clock, time, PairValue(text, 0), PairValue(text, 2), 0);
}

void SetDateFromText(platform::Clock& clock, platform::ProgramTime& time, std::string_view text) {
  // A date needs all six digits DDMMYY; a shorter text leaves the clock as it is.
  if (text.size() < 6) return;
  int day = PairValue(text, 0);
  int month = PairValue(text, 2);
  int year = PairValue(text, 4);
  year += year <= 50 ? 2000 : 1900;
  platform::SetProgramDate(clock, time, year, month, day);
}

void ShowTimeAndDate(Console& c, std::string_view time, std::string_view date) {
  ClearWindow(c);
  MoveCursor(c, kLabelColumn, kTimeRow);
  WriteText(c, "TIME : ");
  WriteText(c, time);
  MoveCursor(c, kLabelColumn, kDateRow);
  WriteText(c, "DATE : ");
  WriteText(c, date);
}

}  // namespace

void DrawClock(Console& c, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    // Under a pop-up or the screen saver the clock does not show through.
    const int column = kClockColumn + static_cast<int>(i);
    if (CellCovered(c, column, kClockRow)) continue;
    CellAt(c, column, kClockRow).ch = static_cast<uint8_t>(text[i]);
  }
}

bool ClockWouldChange(const Console& c, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const int column = kClockColumn + static_cast<int>(i);
    if (CellCovered(c, column, kClockRow)) continue;
    const size_t index =
        static_cast<size_t>((kClockRow - 1) * platform::kScreenColumns + column - 1);
    if (c.cells[index].ch != static_cast<uint8_t>(text[i])) return true;
  }
  return false;
}

void ConfirmTime(Console& c, platform::Clock& clock, platform::ProgramTime& time, bool& changed,
                 std::optional<int64_t> othersAheadMicros, int64_t toleranceMicros) {
  changed = false;
  std::string dateText = core::QsoDateText(clock, time);
  std::string timeText = core::QsoTimeText(clock, time);
  // The station's clock: the program's moved by how far the station's is ahead.
  platform::ProgramTime others = time;
  if (othersAheadMicros) others.offsetMicros += *othersAheadMicros;
  const bool offered = othersAheadMicros && (*othersAheadMicros > toleranceMicros ||
                                             *othersAheadMicros < -toleranceMicros);
  const std::string othersTime = core::QsoTimeText(clock, others);
  if (offered) {
    timeText = othersTime;
    dateText = core::QsoDateText(clock, others);
  }

  SetBackground(c, kGreen);
  OpenPopup(c, kTimeX1, kTimeY1, kTimeX2, othersAheadMicros ? kNetTimeY2 : kTimeY2, " TIME OK? ",
            kDialogTitleAttr, kDialogFrameAttr);
  ShowTimeAndDate(c, timeText, dateText);
  if (othersAheadMicros) {
    MoveCursor(c, kLabelColumn, kNetRow);
    WriteText(c, "NET  : ");
    WriteText(c, othersTime);
  }

  for (;;) {
    EditExit timeExit = LineInput(c, kInputColumn, kTimeRow, kTimeInputLength, timeText, changed);
    if (timeExit == kExitCancel) break;
    if (timeExit == kExitAccept && changed) {
      SetTimeFromText(clock, time, timeText);
    } else if (timeExit == kExitAccept && offered) {
      time.offsetMicros = others.offsetMicros;  // the station's clock, seconds and all
    }

    EditExit dateExit = LineInput(c, kInputColumn, kDateRow, kDateInputLength, dateText, changed);
    if (dateExit == kExitReenter || dateExit == kExitKeepEditing) continue;  // Up, Down
    if (dateExit == kExitAccept) SetDateFromText(clock, time, dateText);
    break;
  }
  ClosePopup(c);
}

void EditQsoDateTime(Console& c, core::ContestLog& log, bool& changed) {
  // Only a saved contact has a time and date to correct.
  if (log.currentIndex < 1 || log.currentIndex >= log.nextIndex ||
      log.currentIndex > log.records.size()) {
    return;
  }
  core::QsoRecord& record = log.Current();
  std::string timeText = record.time.str();
  std::string dateText = record.date.str();

  SetBackground(c, kMagenta);
  OpenPopup(c, kQsoX1, kQsoY1, kQsoX2, kQsoY2, platform::Concat(" ", record.call.view(), " "),
            kDialogTitleAttr, kDialogFrameAttr);
  ShowTimeAndDate(c, timeText, dateText);
  const std::vector<Cell> bottomFrame = FrameRow(c);

  // An impossible value is refused with a note on the frame and its field stays open; the
  // record takes only real times and dates (as they are stored: cut to 4 and 6 characters).
  bool onDate = false;
  for (;;) {
    if (!onDate) {
      EditExit timeExit = LineInput(c, kInputColumn, kTimeRow, kTimeInputLength, timeText, changed);
      if (timeExit == kExitCancel) break;
      if (timeExit == kExitAccept) {
        if (!core::IsQsoTime(Stored(timeText, record.time.capacity()))) {
          ShowRefusal(c, kNoSuchTime);
          continue;
        }
        record.time.assign(timeText);
      }
      RestoreFrameRow(c, bottomFrame);
      onDate = true;
    }
    EditExit dateExit = LineInput(c, kInputColumn, kDateRow, kDateInputLength, dateText, changed);
    if (dateExit == kExitReenter || dateExit == kExitKeepEditing) {  // Up, Down
      RestoreFrameRow(c, bottomFrame);
      onDate = false;
      continue;
    }
    if (dateExit == kExitAccept) {
      if (!core::IsQsoDate(Stored(dateText, record.date.capacity()))) {
        ShowRefusal(c, kNoSuchDate);
        continue;
      }
      record.date.assign(dateText);
    }
    break;
  }
  ClosePopup(c);
}

}  // namespace kal::screens
