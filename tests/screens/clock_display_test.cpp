#include "screens/clock_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace kal::screens {

using namespace console;
namespace {

using test::AttrAt;
using test::RowText;
using test::TestApp;

constexpr int64_t kSecond = 1'000'000;
// 2026-12-21 00:00 UTC.
constexpr int64_t kTestMidnight = 1'797'811'200 * kSecond;

TEST(ClockText, FollowsTheTickArithmetic) {
  struct Case {
    uint32_t ticks;
    const char* clock;
    const char* qso;
  } cases[] = {
      {0, "00:00:00", "0000"},
      {786'520, "12:00:05", "1200"},
      {18, "00:00:00", "0000"},
      {19, "00:00:01", "0000"},  // 19 / 18.21 = 1.04
      {1091, "00:00:59", "0000"},
      {1092, "00:01:00", "0001"},
      {65'535, "01:00:00", "0100"},
      {10 * 65535 + 9 * 1092 + 182, "10:09:09", "1009"},  // 182 / 18.21 = 9.99
      {10 * 65535 + 9 * 1092 + 183, "10:09:10", "1009"},
      {65'519, "00:59:59", "0059"},
      // Minute 60 of the arithmetic: the last second of the hour.
      {65'520, "00:59:59", "0059"},
      {65'534, "00:59:59", "0059"},
      {23 * 65535 + 65'525, "23:59:59", "2359"},
      {1'572'839, "23:59:59", "2359"},
      // Hour 24 of the arithmetic: the last seconds of the day.
      {1'572'840, "23:59:59", "2359"},
      {1'573'039, "23:59:59", "2359"},
      {0xFFFFFFFF, "23:59:59", "2359"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClockTextForTicks(c.ticks), c.clock) << c.ticks;
    EXPECT_EQ(QsoTimeTextForTicks(c.ticks), c.qso) << c.ticks;
  }
}

int SecondsOfText(const std::string& text) {
  return std::stoi(text.substr(0, 2)) * 3600 + std::stoi(text.substr(3, 2)) * 60 +
         std::stoi(text.substr(6, 2));
}

TEST(ClockText, AgreesWithTheUtcClock) {
  TestApp t;
  struct Case {
    int h, m, s;
  } cases[] = {{0, 0, 0}, {0, 0, 30}, {9, 15, 30}, {12, 0, 5}, {18, 30, 0}, {23, 59, 58}};
  for (const auto& c : cases) {
    t.clock.SetUtc(kTestMidnight + (c.h * 3600 + c.m * 60 + c.s) * kSecond + kSecond / 2);
    std::string text = ClockText(t.app);
    char expected[6];
    std::snprintf(expected, sizeof expected, "%02d:%02d", c.h, c.m);
    EXPECT_EQ(text.substr(0, 5), expected);
    EXPECT_NEAR(std::stoi(text.substr(6, 2)), c.s, 1) << text;
    EXPECT_EQ(QsoTimeText(t.app), text.substr(0, 2) + text.substr(3, 2));
  }
  // Every second of the day, at its start and its end, the clock is within a second.
  for (int second = 0; second < 86'400; ++second) {
    for (int64_t within : {int64_t{0}, kSecond - 1}) {
      t.clock.SetUtc(kTestMidnight + second * kSecond + within);
      int shown = SecondsOfText(ClockText(t.app));
      ASSERT_LE(std::abs(shown - second), 1) << second << " " << ClockText(t.app);
    }
  }
}

TEST(QsoDateText, IsTheUtcDateAsDayMonthYear) {
  TestApp t;
  t.clock.SetUtc(kTestMidnight + 15 * 3600 * kSecond);
  EXPECT_EQ(QsoDateText(t.app), "211226");
  EXPECT_EQ(ClockDateText(t.app), "211226");
  // Just before midnight it is still the 21st; the date follows UTC, not the local zone.
  t.clock.SetUtc(kTestMidnight + 86'400 * kSecond - 1);
  EXPECT_EQ(QsoDateText(t.app), "211226");
  t.clock.Advance(1);
  EXPECT_EQ(QsoDateText(t.app), "221226");
  // The program's own date, once set, is the one stamped.
  ASSERT_TRUE(platform::SetProgramDate(t.clock, t.app.clockState.programTime, 2001, 2, 3));
  EXPECT_EQ(QsoDateText(t.app), "030201");
  ASSERT_TRUE(platform::SetProgramDate(t.clock, t.app.clockState.programTime, 1999, 12, 31));
  EXPECT_EQ(QsoDateText(t.app), "311299");
}

TEST(BcdPairText, ShowsBothNibblesAsHexDigits) {
  struct Case {
    uint8_t byte;
    const char* text;
  } cases[] = {{0x00, "00"}, {0x09, "09"}, {0x21, "21"}, {0x99, "99"},
               {0x0A, "0A"}, {0xB3, "B3"}, {0xFF, "FF"}, {0x1F, "1F"}};
  for (const auto& c : cases) EXPECT_EQ(BcdPairText(c.byte), c.text) << int(c.byte);
}

// A row-1 clock bar with its own attribute, and a log-window state to keep an eye on.
void PrepareScreen(App& app) {
  for (int col = 1; col <= 80; ++col) CellAt(app.console, col, 1) = Cell{'-', 0x3F};
  SetWindow(app.console, 2, 7, 60, 17);
  SetBackground(app.console, kGreen);
  SetTextColour(app.console, kWhite);
  MoveCursor(app.console, 5, 3);
}

TEST(ClockTick, WritesTheClockEverySixthTickAsCharactersOnly) {
  TestApp t;
  PrepareScreen(t.app);
  platform::ScreenCells before = t.app.console.cells;
  WindowState state = SaveWindowState(t.app.console);
  t.app.run.workedTicks = 1000;
  for (int i = 0; i < 5; ++i) ClockTick(t.app);
  EXPECT_EQ(t.app.console.cells, before);
  EXPECT_EQ(t.app.run.workedTicks, 1005);
  ClockTick(t.app);
  EXPECT_EQ(t.app.run.workedTicks, 1006);
  EXPECT_EQ(RowText(t.app, 1, 71, 78), ClockText(t.app));
  EXPECT_EQ(RowText(t.app, 1, 70, 70), "-");
  EXPECT_EQ(RowText(t.app, 1, 79, 79), "-");
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(AttrAt(t.app, col, 1), 0x3F) << col;
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(RowText(t.app, row), std::string(80, ' '));
  EXPECT_EQ(SaveWindowState(t.app.console), state);
  EXPECT_EQ(t.app.clockState.tickCounter, 0);
}

TEST(ClockTick, RunsWhileTheProgramWaitsAndCountsWorkedTime) {
  TestApp t;
  PrepareScreen(t.app);
  t.app.run.workedTicks = 500;
  InstallClock(t.app);
  t.terminal.Wait(10'000).Type("a").Wait(10'000).Type("b").Wait(10'000).Type("c");

  EXPECT_EQ(ReadRawKey(t.app.console), 'a');
  // 18.2 ticks a second: 182 in ten seconds.
  EXPECT_NEAR(t.app.run.workedTicks, 500 + 182, 1);
  std::string shown = RowText(t.app, 1, 71, 78);
  EXPECT_LE(std::abs(SecondsOfText(shown) - SecondsOfText(ClockText(t.app))), 1) << shown;
  EXPECT_EQ(shown.substr(0, 6), "12:00:");
  for (int col = 71; col <= 78; ++col) EXPECT_EQ(AttrAt(t.app, col, 1), 0x3F);
  EXPECT_EQ(CursorColumn(t.app.console), 5);
  EXPECT_EQ(CursorRow(t.app.console), 3);

  // With worked time off the clock still runs, but the count stands still.
  t.app.run.workedTimeRunning = false;
  int32_t frozen = t.app.run.workedTicks;
  EXPECT_EQ(ReadRawKey(t.app.console), 'b');
  EXPECT_EQ(t.app.run.workedTicks, frozen);
  EXPECT_EQ(RowText(t.app, 1, 71, 76), "12:00:");
  EXPECT_NE(RowText(t.app, 1, 71, 78), shown);

  // Removed, it neither counts nor writes.
  t.app.run.workedTimeRunning = true;
  RemoveClock(t.app);
  std::string last = RowText(t.app, 1, 71, 78);
  EXPECT_EQ(ReadRawKey(t.app.console), 'c');
  EXPECT_EQ(t.app.run.workedTicks, frozen);
  EXPECT_EQ(RowText(t.app, 1, 71, 78), last);
}

// A pop-up over the clock's cells hides the clock: the tick writes only the cells no pop-up
// covers, and the clock shows again once the pop-up has closed.
TEST(ClockTick, NothingShowsThroughAPopupOverTheClock) {
  struct Case {
    int x1, y1, x2, y2;
    int firstCovered, lastCovered;       // the clock columns under the pop-up
  } cases[] = {{1, 1, 80, 25, 71, 78},   // the help page
               {74, 1, 80, 3, 74, 78},   // part of the clock
               {18, 22, 45, 24, 0, 0}};  // the quit question: the clock runs on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x1);
    TestApp t;
    PrepareScreen(t.app);
    InstallClock(t.app);
    OpenPopup(t.app.console, k.x1, k.y1, k.x2, k.y2, " P ", 10, 11);
    const platform::ScreenCells covered = t.app.console.cells;
    Pause(t.app.console, 2000);
    for (int i = 0; i < 6; ++i) ClockTick(t.app);  // a refresh at this very moment
    for (int col = 71; col <= 78; ++col) {
      if (col >= k.firstCovered && col <= k.lastCovered) {
        EXPECT_EQ(CellAt(t.app.console, col, 1), covered[static_cast<size_t>(col - 1)]) << col;
      } else {
        EXPECT_EQ(RowText(t.app, 1, col, col), ClockText(t.app).substr(col - 71, 1)) << col;
      }
    }
    ClosePopup(t.app.console);
    Pause(t.app.console, 1000);
    for (int i = 0; i < 6; ++i) ClockTick(t.app);
    EXPECT_EQ(RowText(t.app, 1, 71, 78), ClockText(t.app));
  }
}

TEST(ClockTick, ReplacesThePreviousHandlerAndPutsItBack) {
  TestApp t;
  int previousTicks = 0;
  SetTickHandler(t.app.console, [&previousTicks] { ++previousTicks; });
  t.terminal.Wait(1000).Type("a").Wait(1000).Type("b").Wait(1000).Type("c");
  ReadRawKey(t.app.console);
  EXPECT_NEAR(previousTicks, 18, 1);
  InstallClock(t.app);
  int atInstall = previousTicks;
  int32_t worked = t.app.run.workedTicks;
  ReadRawKey(t.app.console);
  EXPECT_EQ(previousTicks, atInstall);
  EXPECT_NEAR(t.app.run.workedTicks, worked + 18, 1);
  RemoveClock(t.app);
  ReadRawKey(t.app.console);
  EXPECT_NEAR(previousTicks, atInstall + 18, 1);
}

// The program clock as "YYYY-MM-DD hh:mm:ss".
std::string ProgramClock(TestApp& t) {
  platform::CalendarDate d = platform::ProgramDate(t.clock, t.app.clockState.programTime);
  int64_t micros = t.clock.UtcMicros() + t.app.clockState.programTime.offsetMicros;
  int64_t seconds = micros / kSecond - (micros % kSecond < 0 ? 1 : 0);  // before 1970 too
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
  PrepareScreen(t.app);
  EXPECT_THROW(ConfirmTime(t.app), platform::ScriptExhausted);
  EXPECT_EQ(RowText(t.app, 10, 45, 72), "╔════════ TIME OK? ════════╗");
  EXPECT_EQ(RowText(t.app, 11, 45, 72), "║ TIME : 1234              ║");
  EXPECT_EQ(RowText(t.app, 12, 45, 72), "║ DATE : 211226            ║");
  EXPECT_EQ(RowText(t.app, 13, 45, 72), "╚══════════════════════════╝");
  EXPECT_EQ(AttrAt(t.app, 55, 10), 10);  // the title
  EXPECT_EQ(AttrAt(t.app, 50, 10), 11);
  EXPECT_EQ(AttrAt(t.app, 45, 10), 11);
  EXPECT_EQ(AttrAt(t.app, 72, 13), 11);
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
    const char* name;
    std::vector<platform::KeyCode> keys;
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
    TestApp run;
    run.clock.SetUtc(kDialogStart);
    for (platform::KeyCode k : c.keys) run.terminal.Press(k);
    ConfirmTime(run.app);
    EXPECT_EQ(ProgramClock(run), c.expected) << c.name;
    EXPECT_EQ(run.terminal.KeysLeft(), 0u) << c.name;
    EXPECT_TRUE(run.app.console.popupStack.empty()) << c.name;
  }
}

TEST_F(ConfirmTimeTest, RestoresTheScreenAndTheWindow) {
  PrepareScreen(t.app);
  SetBackground(t.app.console, kGreen);
  platform::ScreenCells before = t.app.console.cells;
  WindowState state = SaveWindowState(t.app.console);
  t.terminal.Type("1830\r\r");
  ConfirmTime(t.app);
  EXPECT_EQ(t.app.console.cells, before);
  EXPECT_EQ(SaveWindowState(t.app.console), state);
  // The new time is what the next QSO gets.
  EXPECT_EQ(QsoTimeText(t.app), "1830");
  EXPECT_EQ(QsoDateText(t.app), "211226");
}

// Three saved contacts and the new line; the second is current.
class EditQsoDateTimeTest : public ::testing::Test {
 protected:
  TestApp t;
  void SetUp() override {
    core::ContestLog& log = t.app.log;
    log.capacity = 10;
    log.records.assign(10, core::QsoRecord{});
    const char* calls[] = {"YU1AA", "YU7ABC", "4N1ZZ"};
    for (int i = 1; i <= 3; ++i) {
      log.Slot(i).call.assign(calls[i - 1]);
      log.Slot(i).time.assign("120" + std::to_string(i));
      log.Slot(i).date.assign("21122" + std::to_string(i));
    }
    log.nextIndex = 4;
    log.currentIndex = 2;
  }
  std::string TimeAndDate(int slot) {
    return t.app.log.Slot(slot).time.str() + " " + t.app.log.Slot(slot).date.str();
  }
};

TEST_F(EditQsoDateTimeTest, ShowsThePopupTitledWithTheCall) {
  PrepareScreen(t.app);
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
    const char* expected;
  } cases[] = {
      {"both", {'0', '9', '3', '0', '\r', '1', '5', '0', '1', '2', '7', '\r'}, "0930 150127"},
      {"cut to 4 and 6",
       {'1', '2', '3', '4', '5', '\r', '1', '2', '3', '4', '5', '6', '7', '\r'},
       "1234 123456"},
      {"lower case arrives upper", {'a', 'b', '\r', '\r'}, "AB02 211222"},
      {"Esc in the time stores nothing", {'0', '9', 27}, "1202 211222"},
      {"Tab in the time skips it", {'0', '9', 9, '0', '1', '\r'}, "1202 011222"},
      {"Esc in the date keeps the time", {'0', '9', '\r', '0', '1', 27}, "0902 211222"},
      {"Up goes back", {'\r', kUp, '2', '2', '\r', 9}, "2202 211222"},
  };
  for (const auto& c : cases) {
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

TEST_F(EditQsoDateTimeTest, DoesNothingOnTheNewLine) {
  t.app.log.currentIndex = 4;
  platform::ScreenCells before = t.app.console.cells;
  t.terminal.Type("0930\r");
  EditQsoDateTime(t.app);
  EXPECT_EQ(t.terminal.KeysLeft(), 5u);
  EXPECT_EQ(t.app.console.cells, before);
  EXPECT_TRUE(t.app.log.Slot(4).time.empty());
}

}  // namespace
}  // namespace kal::screens
