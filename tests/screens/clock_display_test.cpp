/*
 * Drives the two time dialogs with scripted keys and a settable clock, and reads the results from
 * the screen, the program clock and the log. The first dialog changes the program's time, which is
 * the system clock plus a stored offset; the second writes texts into the current contact. Keys
 * and clock are set before a dialog opens, since it runs until it is finished or the script is
 * empty. Running out of keys throws, and several tests use that to look at a dialog while it is
 * still open.
 */
#include "screens/clock_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "clock_support.h"
#include "control/app.h"
#include "control/clock_tick.h"
#include "core/qso_time.h"
#include "test_support.h"

namespace kal::screens {

using namespace console;
namespace {

using test::AttrAt;
using test::kSecond;
using test::kTestMidnight;
using test::PrepareClockScreen;
using test::RowText;
using test::TestApp;

// The clock's texts and dialogs over the run's clock.
using control::ConfirmTime;
using control::EditQsoDateTime;
using control::QsoDateText;
using control::QsoTimeText;

// The program clock as "YYYY-MM-DD hh:mm:ss".
std::string ProgramClock(TestApp& t) {
  platform::CalendarDate d = platform::ProgramDate(t.clock, t.app.clockState.programTime);
  // The program clock is kept as an offset in microseconds from the system clock, so both are
  // added before the time of day is taken.
  int64_t micros = t.clock.UtcMicros() + t.app.clockState.programTime.offsetMicros;
  // Division cuts toward zero, so times before 1970 need one second less: half a second before
  // 1970 gives 0 and is corrected to -1.
  int64_t seconds = micros / kSecond - (micros % kSecond < 0 ? 1 : 0);  // before 1970 too
  // The remainder of a negative number is negative. Adding a day and taking it again turns -1 into
  // 86399, which is 23:59:59.
  int64_t secondsOfDay = (seconds % 86400 + 86400) % 86400;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                static_cast<int>(secondsOfDay / 3600), static_cast<int>(secondsOfDay / 60 % 60),
                static_cast<int>(secondsOfDay % 60));
  return text;
}

// The "TIME OK?" dialog, from a program clock at 2026-12-21 12:34:56.5.
constexpr int64_t kDialogStart = kTestMidnight + (12 * 3600 + 34 * 60 + 56) * kSecond + kSecond / 2;

class ConfirmTimeTest : public ::testing::Test {
 protected:
  TestApp t;
  void SetUp() override { t.clock.SetUtc(kDialogStart); }
};

TEST_F(ConfirmTimeTest, ShowsTheTimeAndDateInItsPopup) {
  PrepareClockScreen(t.app);
  // No key is queued, so the dialog draws itself, asks for input and throws, leaving its box on
  // the screen for the checks below.
  EXPECT_THROW(ConfirmTime(t.app), platform::ScriptExhausted);
  EXPECT_EQ(RowText(t.app, 10, 45, 72), "╔════════ TIME OK? ════════╗");
  EXPECT_EQ(RowText(t.app, 11, 45, 72), "║ TIME : 1234              ║");
  EXPECT_EQ(RowText(t.app, 12, 45, 72), "║ DATE : 211226            ║");
  EXPECT_EQ(RowText(t.app, 13, 45, 72), "╚══════════════════════════╝");
  EXPECT_EQ(AttrAt(t.app, 55, 10), 10);  // the title
  EXPECT_EQ(AttrAt(t.app, 50, 10), 11);
  EXPECT_EQ(AttrAt(t.app, 45, 10), 11);
  EXPECT_EQ(AttrAt(t.app, 72, 13), 11);
  // The upper four bits of an attribute hold the background, so the shift leaves the background
  // colour alone to compare.
  EXPECT_EQ(AttrAt(t.app, 46, 11) >> 4, kGreen);
  EXPECT_EQ(AttrAt(t.app, 71, 12) >> 4, kGreen);
  // The input waits at the start of the time.
  EXPECT_EQ(t.terminal.CursorColumn(), 54);
  EXPECT_EQ(t.terminal.CursorRow(), 11);
}

TEST_F(ConfirmTimeTest, SetsWhatWasTyped) {
  using platform::key::kDown;
  using platform::key::kUp;
  struct Case {
    // The name appears in failure messages, since all cases share the same expectations.
    const char* name;
    // The numbers among the keys are control codes: 8 is Backspace, 9 is Tab and 27 is Esc.
    std::vector<platform::KeyCode> keys;
    // A time accepted after typing starts at second 00, while an untouched one keeps the running
    // 56 seconds. Digits replace the offered text from its start, so 09 over 1234 gives 09:34:00.
    const char* expected;  // the program clock afterwards
  } cases[] = {
      {"Enter twice sets only the date", {'\r', '\r'}, "2026-12-21 12:34:56"},
      {"1830", {'1', '8', '3', '0', '\r', '\r'}, "2026-12-21 18:30:00"},
      {"18:30 reads as 18 and 0", {'1', '8', ':', '3', '0', '\r', '\r'}, "2026-12-21 18:00:00"},
      {"Esc sets nothing", {'1', '8', '3', '0', 27}, "2026-12-21 12:34:56"},
      {"010150 is 2050", {'\r', '0', '1', '0', '1', '5', '0', '\r'}, "2050-01-01 12:34:56"},
      {"010151 is 1951", {'\r', '0', '1', '0', '1', '5', '1', '\r'}, "1951-01-01 12:34:56"},
      {"both",
       {'0', '7', '0', '5', '\r', '2', '9', '0', '2', '2', '4', '\r'},
       "2024-02-29 07:05:00"},
      {"Tab skips the time", {'1', '8', '3', '0', 9, '\r'}, "2026-12-21 12:34:56"},
      {"Esc in the date keeps the time", {'1', '8', '3', '0', '\r', 27}, "2026-12-21 18:30:00"},
      {"Tab in the date keeps the time", {'1', '8', '3', '0', '\r', 9}, "2026-12-21 18:30:00"},
      {"Up goes back to the time", {'\r', kUp, '0', '9', '\r', '\r'}, "2026-12-21 09:34:00"},
      {"Down goes back to the time", {'\r', kDown, '2', '2', '\r', 27}, "2026-12-21 22:34:00"},
      {"hour 25 is refused", {'2', '5', '\r', '\r'}, "2026-12-21 12:34:56"},
      {"minute 60 is refused", {'1', '2', '6', '0', '\r', '\r'}, "2026-12-21 12:34:56"},
      {"month 13 is refused", {'\r', '0', '1', '1', '3', '\r'}, "2026-12-21 12:34:56"},
      {"30 February is refused", {'\r', '3', '0', '0', '2', '\r'}, "2026-12-21 12:34:56"},
      {"29 February 2026 is refused",
       {'\r', '2', '9', '0', '2', '2', '6', '\r'},
       "2026-12-21 12:34:56"},
      {"a short time is refused", {8, 8, '1', '\r', '\r'}, "2026-12-21 12:34:56"},
      {"a short date is refused", {'\r', 8, 8, 8, '0', '1', '\r'}, "2026-12-21 12:34:56"},
      {"letters count as 0", {'1', '8', 'X', 'Y', '\r', '\r'}, "2026-12-21 18:00:00"},
  };
  for (const auto& c : cases) {
    // A new app for each case, so neither a changed clock nor unread keys carry over to the next.
    TestApp run;
    run.clock.SetUtc(kDialogStart);
    for (platform::KeyCode k : c.keys) run.terminal.Press(k);
    ConfirmTime(run.app);
    EXPECT_EQ(ProgramClock(run), c.expected) << c.name;
    // No key may be left, which shows that the dialog closed at the last key of the script and not
    // before.
    EXPECT_EQ(run.terminal.KeysLeft(), 0u) << c.name;
    EXPECT_TRUE(run.app.console.popupStack.empty()) << c.name;
  }
}

TEST_F(ConfirmTimeTest, RestoresTheScreenAndTheWindow) {
  PrepareClockScreen(t.app);
  SetBackground(t.app.console, kGreen);
  // The whole screen and the window state are kept, since the popup draws over the one and changes
  // the other while it is open.
  platform::ScreenCells before = t.app.console.cells;
  WindowState state = SaveWindowState(t.app.console);
  t.terminal.Type("1830\r\r");
  ConfirmTime(t.app);
  EXPECT_EQ(t.app.console.cells, before);
  EXPECT_EQ(SaveWindowState(t.app.console), state);
  // The new time is what the next QSO gets.
  EXPECT_EQ(QsoTimeText(t.app.clock, t.app.clockState), "1830");
  EXPECT_EQ(QsoDateText(t.app.clock, t.app.clockState), "211226");
}

// The dialog with the station's clock known: `ahead` of the program's.
TEST_F(ConfirmTimeTest, OffersTheOtherStationsClockWhenItIsMoreThanAMinuteAway) {
  // The offer depends on the distance from the station's clock: 20 seconds stays within this
  // tolerance, while the other cases are minutes or hours away.
  constexpr int64_t kTolerance = 60 * kSecond;
  struct Case {
    const char* name;
    // The difference may be negative. From 12:34:56.5, 5 min 30 s ahead gives 12:40:26, and 13
    // hours behind gives 23:34:56 on the day before.
    int64_t ahead;
    const char* keys;
    const char* offered;  // the time field as the dialog opens
    // This shows the station's time even when it is not offered: 20 seconds ahead is 12:35:16, so
    // it reads 1235 while the field keeps 1234.
    const char* net;      // their time below
    const char* expected;
  } cases[] = {
      {"Enter twice takes theirs to the second", 5 * 60 * kSecond + 30 * kSecond, "\r\r", "1240",
       "1240", "2026-12-21 12:40:26"},
      {"a typed time wins", 5 * 60 * kSecond + 30 * kSecond, "1830\r\r", "1240", "1240",
       "2026-12-21 18:30:00"},
      {"Esc takes nothing", 5 * 60 * kSecond, "\x1b", "1239", "1239", "2026-12-21 12:34:56"},
      {"their day before: the date offered too", -13 * 3600 * kSecond, "\r\r", "2334", "2334",
       "2026-12-20 23:34:56"},
      {"in step: nothing offered", 20 * kSecond, "\r\r", "1234", "1235", "2026-12-21 12:34:56"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp run;
    run.clock.SetUtc(kDialogStart);
    PrepareClockScreen(run.app);
    SetBackground(run.app.console, kGreen);
    const platform::ScreenCells before = run.app.console.cells;
    run.terminal.Type(c.keys);
    std::string shownTime, shownNet, bottom;
    bool changed = false;
    // The dialog as it stands when the keys run out, then again to the end.
    {
      // A second app without keys shows the dialog as it opens, while the script of the first
      // stays unread for the full run.
      TestApp look;
      look.clock.SetUtc(kDialogStart);
      EXPECT_THROW(
          kal::screens::ConfirmTime(look.app.console, look.clock, look.app.clockState.programTime,
                                    changed, c.ahead, kTolerance),
          platform::ScriptExhausted);
      // The NET line adds a row, so the bottom frame is at row 14 here and not at 13.
      shownTime = RowText(look.app, 11, 46, 71);
      shownNet = RowText(look.app, 13, 46, 71);
      bottom = RowText(look.app, 14, 45, 72);
    }
    // The qualified name reaches the function that takes the difference and the tolerance. The
    // plain name used in the other tests is the one from control, which takes the app.
    kal::screens::ConfirmTime(run.app.console, run.clock, run.app.clockState.programTime, changed,
                              c.ahead, kTolerance);
    // The inside of the box is 26 columns wide: 8 for the label, 4 for the time and 14 blanks.
    EXPECT_EQ(shownTime, std::string(" TIME : ") + c.offered + std::string(14, ' '));
    EXPECT_EQ(shownNet, std::string(" NET  : ") + c.net + std::string(14, ' '));
    EXPECT_EQ(bottom, "╚══════════════════════════╝");
    EXPECT_EQ(ProgramClock(run), c.expected);
    EXPECT_EQ(run.app.console.cells, before);  // the taller box put everything back
  }
}

// Three saved contacts and the new line; the second is current.
class EditQsoDateTimeTest : public ::testing::Test {
 protected:
  TestApp t;
  void SetUp() override { FillLog(t); }
  // Static and given the app, so that tests which create their own app can fill it in the same
  // way.
  static void FillLog(TestApp& run) {
    core::ContestLog& log = run.app.log;
    log.capacity = 10;
    log.records.assign(10, core::QsoRecord{});
    const char* calls[] = {"YU1AA", "YU7ABC", "4N1ZZ"};
    // Each contact gets its own time and date, slot 2 having 1202 and 211222, so a value written
    // into the wrong slot can be told apart.
    for (int i = 1; i <= 3; ++i) {
      log.Slot(i).call.assign(calls[i - 1]);
      log.Slot(i).time.assign("120" + std::to_string(i));
      log.Slot(i).date.assign("21122" + std::to_string(i));
    }
    // Slot 4 is the new line, just past the three saved contacts, while slot 2 is the one being
    // edited.
    log.nextIndex = 4;
    log.currentIndex = 2;
  }
  std::string TimeAndDate(int slot) {
    return t.app.log.Slot(slot).time.str() + " " + t.app.log.Slot(slot).date.str();
  }
};

TEST_F(EditQsoDateTimeTest, ShowsThePopupTitledWithTheCall) {
  PrepareClockScreen(t.app);
  EXPECT_THROW(EditQsoDateTime(t.app), platform::ScriptExhausted);
  EXPECT_EQ(RowText(t.app, 10, 35, 62), "╔═════════ YU7ABC ═════════╗");
  EXPECT_EQ(RowText(t.app, 11, 35, 62), "║ TIME : 1202              ║");
  EXPECT_EQ(RowText(t.app, 12, 35, 62), "║ DATE : 211222            ║");
  EXPECT_EQ(AttrAt(t.app, 46, 10), 10);  // the title
  EXPECT_EQ(AttrAt(t.app, 35, 10), 11);
  EXPECT_EQ(AttrAt(t.app, 36, 11) >> 4, kMagenta);
}

TEST_F(EditQsoDateTimeTest, StoresTheTypedTextsIntoThatContactOnly) {
  using platform::key::kUp;
  struct Case {
    const char* name;
    std::vector<platform::KeyCode> keys;
    // Time and date of slot 2 afterwards. Digits replace the old text from its start, so 09 over
    // 1202 leaves 0902, and characters beyond the field's length are dropped.
    const char* expected;
  } cases[] = {
      {"both", {'0', '9', '3', '0', '\r', '1', '5', '0', '1', '2', '7', '\r'}, "0930 150127"},
      {"cut to 4 and 6",
       {'1', '2', '3', '4', '5', '\r', '1', '2', '0', '1', '2', '6', '7', '\r'},
       "1234 120126"},
      {"Esc in the time stores nothing", {'0', '9', 27}, "1202 211222"},
      {"Tab in the time skips it", {'0', '9', 9, '0', '1', '\r'}, "1202 011222"},
      {"Esc in the date keeps the time", {'0', '9', '\r', '0', '1', 27}, "0902 211222"},
      {"Up goes back", {'\r', kUp, '2', '2', '\r', 9}, "2202 211222"},
  };
  for (const auto& c : cases) {
    // The log is filled again for each case, but the terminal is shared. That is why the check for
    // unread keys matters: a leftover would be typed into the next case.
    SetUp();
    for (platform::KeyCode k : c.keys) t.terminal.Press(k);
    EditQsoDateTime(t.app);
    EXPECT_EQ(TimeAndDate(2), c.expected) << c.name;
    EXPECT_EQ(TimeAndDate(1), "1201 211221") << c.name;
    EXPECT_EQ(TimeAndDate(3), "1203 211223") << c.name;
    EXPECT_TRUE(t.app.console.popupStack.empty()) << c.name;
    EXPECT_EQ(t.terminal.KeysLeft(), 0u) << c.name;
  }
}

// An impossible time or date is refused with a note on the frame; its field stays open with
// the text as typed, and the record takes nothing until a real value comes.
TEST_F(EditQsoDateTimeTest, RefusesAnImpossibleTimeOrDateAndKeepsTheFieldOpen) {
  // The three frame texts are named variables because the cases hold references to them, and the
  // last check recognises the corrected case by the address of its note.
  const std::string frame = "╚══════════════════════════╝";
  const std::string noTime = "╚═ No such time (HHMM) ════╝";
  const std::string noDate = "╚═ No such date (DDMMYY) ══╝";
  struct Case {
    const char* name;
    // Four backspaces clear the time and six the date. A leading Enter accepts the time as it
    // stands and moves on to the date.
    const char* keys;         // typed into the time field over "1202"
    const std::string& note;  // the bottom frame row when the script ends
    int row;                  // the screen row of the field left open
    const char* field;
  } cases[] = {
      {"letters", "\b\b\b\b99AA\r", noTime, 11, "║ TIME : 99AA              ║"},
      {"three digits", "\b\b\b\b130\r", noTime, 11, "║ TIME : 130               ║"},
      {"hour 24", "\b\b\b\b2400\r", noTime, 11, "║ TIME : 2400              ║"},
      {"month 13", "\r\b\b\b\b\b\b011326\r", noDate, 12, "║ DATE : 011326            ║"},
      {"31 April", "\r\b\b\b\b\b\b310426\r", noDate, 12, "║ DATE : 310426            ║"},
      {"corrected: the note goes", "\b\b\b\b99AA\r\b\b\b\b1215\r", frame, 12,
       "║ DATE : 211222            ║"},
  };
  for (const Case& c : cases) {
    TestApp run;
    FillLog(run);
    PrepareClockScreen(run.app);
    run.terminal.Type(c.keys);
    // The script ends with a field still open, so the popup remains, and its frame and text can be
    // read.
    EXPECT_THROW(EditQsoDateTime(run.app), platform::ScriptExhausted) << c.name;
    EXPECT_EQ(RowText(run.app, 13, 35, 62), c.note) << c.name;
    EXPECT_EQ(RowText(run.app, c.row, 35, 62), c.field) << c.name;
    EXPECT_EQ(run.app.console.popupStack.size(), 1u) << c.name;
    const core::QsoRecord& r = run.app.log.Slot(2);
    // Only the corrected case has stored a new time, 1215. In the others the record still reads as
    // before, even where the time was accepted and the date refused.
    EXPECT_EQ(r.time.str() + " " + r.date.str(), &c.note == &frame ? "1215 211222" : "1202 211222")
        << c.name;
  }
}

TEST_F(EditQsoDateTimeTest, DoesNothingOnTheNewLine) {
  // The current slot now equals nextIndex, so it is the line being entered and not a saved
  // contact.
  t.app.log.currentIndex = 4;
  platform::ScreenCells before = t.app.console.cells;
  t.terminal.Type("0930\r");
  EditQsoDateTime(t.app);
  // All five keys, the four digits and Enter, are still queued: the call returned without reading
  // input.
  EXPECT_EQ(t.terminal.KeysLeft(), 5u);
  EXPECT_EQ(t.app.console.cells, before);
  EXPECT_TRUE(t.app.log.Slot(4).time.empty());
}

}  // namespace
}  // namespace kal::screens
