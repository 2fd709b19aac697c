#include "screens/clock_display.h"

#include <climits>
#include <string_view>
#include <utility>

#include "app.h"
#include "console/line_input.h"
#include "platform/concat.h"

namespace kal::screens {

using namespace console;
namespace {

// The clock's place in the clock bar: screen row 1, columns 71-78.
constexpr int kClockRow = 1;
constexpr int kClockColumn = 71;
// The clock is rewritten when more than this many ticks have passed (every sixth tick).
constexpr uint8_t kTicksBetweenRefreshes = 5;

// The tick arithmetic of the PC timer: 65535 ticks an hour, 1092 a minute.
constexpr uint32_t kTicksPerHour = 65535;
constexpr uint32_t kTicksPerMinute = 1092;
constexpr double kTicksPerSecond = 18.21;
constexpr uint32_t kTicksPerDay = 24 * kTicksPerHour;  // 1,572,840

// The " TIME OK? " dialog.
constexpr int kTimeX1 = 45, kTimeY1 = 10, kTimeX2 = 72, kTimeY2 = 13;
// The QSO date/time correction, titled with the contact's call.
constexpr int kQsoX1 = 35, kQsoY1 = 10, kQsoX2 = 62, kQsoY2 = 13;
constexpr TextAttribute kDialogTitleAttr = 10, kDialogFrameAttr = 11;
// Interior positions shared by both dialogs.
constexpr int kLabelColumn = 2, kInputColumn = 9, kTimeRow = 1, kDateRow = 2;
constexpr int kTimeInputLength = 5, kDateInputLength = 7;

struct HourMinuteSecond {
  uint32_t h, m, s;
};

// Splits a tick count into hours, minutes and seconds. The arithmetic gives minute 60 for
// the last 15 ticks of each hour and hour 24 for the last 200 ticks of the day; those
// moments are the last second of the hour and of the day, and are shown as such
// (mm:ss = 59:59, 23:59:59), so the clock never shows a time that goes back.
HourMinuteSecond SplitTicks(uint32_t ticks) {
  if (ticks >= kTicksPerDay) return {23, 59, 59};
  uint32_t h = ticks / kTicksPerHour;
  uint32_t r = ticks % kTicksPerHour;
  uint32_t m = r / kTicksPerMinute;
  if (m >= 60) return {h, 59, 59};
  auto s = static_cast<uint32_t>(static_cast<double>(r % kTicksPerMinute) / kTicksPerSecond);
  return {h, m, s};
}

std::string TwoDigits(uint32_t value) {
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

uint8_t BcdByte(int value) {
  int v = value % 100;
  return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

// The value of two typed characters; anything but two digits counts as 0.
int PairValue(std::string_view text, size_t first) {
  if (text.size() < first + 2) return 0;
  char a = text[first], b = text[first + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
  return (a - '0') * 10 + (b - '0');
}

void SetTimeFromText(App& app, std::string_view text) {
  // A time needs all four digits hhmm; a shorter text leaves the clock as it is.
  if (text.size() < 4) return;
  platform::SetProgramTime(app.clock, app.clockState.programTime, PairValue(text, 0),
                           PairValue(text, 2), 0);
}

void SetDateFromText(App& app, std::string_view text) {
  // A date needs all six digits DDMMYY; a shorter text leaves the clock as it is.
  if (text.size() < 6) return;
  int day = PairValue(text, 0);
  int month = PairValue(text, 2);
  int year = PairValue(text, 4);
  year += year <= 50 ? 2000 : 1900;
  platform::SetProgramDate(app.clock, app.clockState.programTime, year, month, day);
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

void InstallClock(App& app) {
  app.clockState.previousTickHandler = app.console.tickHandler;
  SetTickHandler(app.console, [&app] { ClockTick(app); });
}

void RemoveClock(App& app) {
  if (app.clockState.previousTickHandler) {
    SetTickHandler(app.console, std::move(app.clockState.previousTickHandler));
    app.clockState.previousTickHandler = nullptr;
  } else {
    ClearTickHandler(app.console);
  }
}

void ClockTick(App& app) {
  ClockState& state = app.clockState;
  ++state.tickCounter;
  if (app.run.workedTimeRunning && app.run.workedTicks < INT32_MAX) ++app.run.workedTicks;
  if (state.tickCounter > kTicksBetweenRefreshes) {
    std::string text = ClockText(app);
    for (size_t i = 0; i < text.size(); ++i) {
      // Under a pop-up or the screen saver the clock does not show through.
      const int column = kClockColumn + static_cast<int>(i);
      if (CellCovered(app.console, column, kClockRow)) continue;
      CellAt(app.console, column, kClockRow).ch = static_cast<uint8_t>(text[i]);
    }
    state.tickCounter = 0;
  }
}

std::string ClockTextForTicks(uint32_t ticks) {
  HourMinuteSecond t = SplitTicks(ticks);
  return TwoDigits(t.h) + ":" + TwoDigits(t.m) + ":" + TwoDigits(t.s);
}

std::string ClockText(App& app) {
  return ClockTextForTicks(platform::TickCountSinceMidnight(app.clock, app.clockState.programTime));
}

std::string QsoTimeTextForTicks(uint32_t ticks) {
  HourMinuteSecond t = SplitTicks(ticks);
  return TwoDigits(t.h) + TwoDigits(t.m);
}

std::string QsoTimeText(App& app) {
  return QsoTimeTextForTicks(
      platform::TickCountSinceMidnight(app.clock, app.clockState.programTime));
}

std::string BcdPairText(uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string{kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

std::string QsoDateText(App& app) {
  platform::CalendarDate date = platform::ProgramDate(app.clock, app.clockState.programTime);
  return BcdPairText(BcdByte(date.day)) + BcdPairText(BcdByte(date.month)) +
         BcdPairText(BcdByte(date.year));
}

std::string ClockDateText(App& app) {
  return QsoDateText(app);
}

void ConfirmTime(App& app) {
  Console& c = app.console;
  app.editor.inputChanged = false;
  std::string dateText = QsoDateText(app);
  std::string timeText = QsoTimeText(app);

  SetBackground(c, kGreen);
  OpenPopup(c, kTimeX1, kTimeY1, kTimeX2, kTimeY2, " TIME OK? ", kDialogTitleAttr,
            kDialogFrameAttr);
  ShowTimeAndDate(c, timeText, dateText);

  for (;;) {
    EditExit timeExit =
        LineInput(c, kInputColumn, kTimeRow, kTimeInputLength, timeText, app.editor.inputChanged);
    if (timeExit == kExitCancel) break;
    if (timeExit == kExitAccept && app.editor.inputChanged) SetTimeFromText(app, timeText);

    EditExit dateExit =
        LineInput(c, kInputColumn, kDateRow, kDateInputLength, dateText, app.editor.inputChanged);
    if (dateExit == kExitReenter || dateExit == kExitKeepEditing) continue;  // Up, Down
    if (dateExit == kExitAccept) SetDateFromText(app, dateText);
    break;
  }
  ClosePopup(c);
}

void EditQsoDateTime(App& app) {
  core::ContestLog& log = app.log;
  // Only a saved contact has a time and date to correct.
  if (log.currentIndex < 1 || log.currentIndex >= log.nextIndex ||
      log.currentIndex > log.records.size()) {
    return;
  }
  Console& c = app.console;
  core::QsoRecord& record = log.Current();
  std::string timeText = record.time.str();
  std::string dateText = record.date.str();

  SetBackground(c, kMagenta);
  OpenPopup(c, kQsoX1, kQsoY1, kQsoX2, kQsoY2, platform::Concat(" ", record.call.view(), " "),
            kDialogTitleAttr, kDialogFrameAttr);
  ShowTimeAndDate(c, timeText, dateText);

  for (;;) {
    EditExit timeExit =
        LineInput(c, kInputColumn, kTimeRow, kTimeInputLength, timeText, app.editor.inputChanged);
    if (timeExit == kExitCancel) break;
    if (timeExit == kExitAccept) record.time.assign(timeText);  // cut to 4 characters

    EditExit dateExit =
        LineInput(c, kInputColumn, kDateRow, kDateInputLength, dateText, app.editor.inputChanged);
    if (dateExit == kExitReenter || dateExit == kExitKeepEditing) continue;  // Up, Down
    if (dateExit == kExitAccept) record.date.assign(dateText);               // cut to 6 characters
    break;
  }
  ClosePopup(c);
}

}  // namespace kal::screens
