/*
 * Exercises the text console, a grid of 80 by 25 character cells with windows, popups and keyboard
 * input, against a scripted terminal and a fake clock. A test usually queues its keys first, then
 * calls a console function that consumes them, and finally compares cells, attributes and cursor.
 * Positions on the screen and in a window both count from 1, but cursor positions are relative to
 * the current window while the cell helpers take screen coordinates. Time passes only as the
 * console waits or pauses, so tick counts and delays can be checked without real waiting.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kal::console {
namespace {

using platform::ExtendedKey;
using test::AttrAt;
using test::CharAt;
using test::RowText;

class ConsoleTest : public ::testing::Test {
 protected:
  test::TestApp t;
  // This refers into t, so it must stay declared after it.
  Console& c = t.app.console;

  // Paints every cell with a pattern so that restoring can be checked cell by cell.
  void PaintPattern() {
    // Character and attribute repeat with different periods, 26 and 128, so cells put back one
    // column or one row off would not match. Keeping attributes below 128 leaves the blink bit
    // clear.
    for (int i = 0; i < 2000; ++i) {
      c.cells[static_cast<size_t>(i)] =
          Cell{static_cast<uint8_t>('A' + i % 26), static_cast<uint8_t>(i % 128)};
    }
  }
};

TEST_F(ConsoleTest, StartsOnTheWholeScreenWithTheAttributeUnderTheCursor) {
  Console fresh;
  fresh.cells[0].attr = 0x9E;  // blinking yellow on blue
  StartConsole(fresh, t.terminal, t.clock);
  // The start attribute is taken from the cell under the cursor without its blink bit: 0x9E
  // becomes 0x1E.
  EXPECT_EQ(fresh.attr, 0x1E);
  EXPECT_EQ(fresh.normalAttr, 0x1E);
  EXPECT_EQ(WindowWidth(fresh), 80);
  EXPECT_EQ(WindowHeight(fresh), 25);
  EXPECT_TRUE(fresh.popupStack.empty());
}

// An attribute holds the text colour in its low four bits, the background in the next three and
// blink in the top one. Background 2 with text 15 is 0x2F, and text 28 is colour 12 with blink,
// giving 0xAC.
TEST_F(ConsoleTest, ColoursFollowThePcAttributeRules) {
  SetBackground(c, 2);
  SetTextColour(c, 15);
  EXPECT_EQ(c.attr, 0x2F);
  SetTextColour(c, 16 + 12);  // 16 or more sets blink
  EXPECT_EQ(c.attr, 0xAC);
  SetTextColour(c, 4);  // below 16 clears blink
  EXPECT_EQ(c.attr, 0x24);
  SetBackground(c, 9);  // only the low three bits count
  EXPECT_EQ(c.attr, 0x14);
  RestoreNormalAttribute(c);
  EXPECT_EQ(c.attr, 0x07);
}

// The four bad windows have a left edge of 0, a right edge before the left one, a column past 80
// and a row past 25. Each must leave the 11 by 4 window as it was, and a bad move must leave the
// cursor where it stood.
TEST_F(ConsoleTest, InvalidWindowsAndMovesAreIgnored) {
  SetWindow(c, 10, 5, 20, 8);
  for (auto [x1, y1, x2, y2] :
       {std::array{0, 1, 5, 5}, {5, 5, 4, 6}, {1, 1, 81, 25}, {1, 1, 80, 26}}) {
    SetWindow(c, x1, y1, x2, y2);
    EXPECT_EQ(WindowWidth(c), 11);
    EXPECT_EQ(WindowHeight(c), 4);
  }
  MoveCursor(c, 3, 2);
  MoveCursor(c, 12, 1);  // outside the 11-column window
  EXPECT_EQ(CursorColumn(c), 3);
  EXPECT_EQ(CursorRow(c), 2);
}

TEST_F(ConsoleTest, TextWrapsAtTheWindowEdgeAndScrollsAtTheBottom) {
  SetWindow(c, 11, 3, 15, 4);  // five columns, two rows
  SetBackground(c, 1);
  SetTextColour(c, 14);
  ClearWindow(c);
  WriteText(c, "ABCDEFGH");
  EXPECT_EQ(RowText(t.app, 3, 11, 15), "ABCDE");
  EXPECT_EQ(RowText(t.app, 4, 11, 15), "FGH  ");
  WriteLineEnd(c);  // from the bottom row: scrolls
  EXPECT_EQ(RowText(t.app, 3, 11, 15), "FGH  ");
  EXPECT_EQ(RowText(t.app, 4, 11, 15), "     ");
  EXPECT_EQ(AttrAt(t.app, 15, 4), 0x1E);
  EXPECT_EQ(CharAt(t.app, 10, 3), ' ');  // nothing outside the window
  EXPECT_EQ(CharAt(t.app, 16, 3), ' ');
  // Backspace only steps the cursor back, so Z overwrites the Y.
  WriteText(c, "XY\bZ");
  EXPECT_EQ(RowText(t.app, 4, 11, 15), "XZ   ");
  // The number is padded to four characters, two spaces and 42. Written from column 3 of five, it
  // puts the 4 in the last column, and the 2 wraps and scrolls the window.
  WriteNumber(c, 42, 4);
  EXPECT_EQ(RowText(t.app, 3, 11, 15), "XZ  4");  // the number wrapped and scrolled
  EXPECT_EQ(RowText(t.app, 4, 11, 15), "2    ");
}

TEST_F(ConsoleTest, PopupRestoresEverythingItCovered) {
  PaintPattern();
  SetWindow(c, 2, 7, 60, 17);
  SetBackground(c, 2);
  SetTextColour(c, 15);
  MoveCursor(c, 5, 3);
  // The background changes after the window is painted, so the saved state carries an attribute
  // that the cells do not show. Closing the popup must bring back both.
  SetBackground(c, 1);
  auto before = c.cells;
  WindowState state = SaveWindowState(c);

  OpenPopup(c, 18, 22, 45, 24, " QUIT ", 12, 14);
  EXPECT_EQ(CharAt(t.app, 18, 22), 201);
  EXPECT_EQ(CharAt(t.app, 45, 24), 188);
  EXPECT_EQ(AttrAt(t.app, 18, 22), 14);
  // The title is centred on the top edge: 28 columns less 6 characters leaves 11 on each side, so
  // it starts at 18 + 11 = 29. The frame takes one cell all round, leaving an interior of 26 by 1.
  EXPECT_EQ(RowText(t.app, 22, 29, 34), " QUIT ");
  EXPECT_EQ(AttrAt(t.app, 29, 22), 12);
  EXPECT_EQ(WindowWidth(c), 26);
  EXPECT_EQ(WindowHeight(c), 1);
  SetTextColour(c, 3);
  ClearWindow(c);
  WriteText(c, "  Are you sure ?  (Y/N) ");
  ClosePopup(c);

  EXPECT_EQ(c.cells, before);
  EXPECT_EQ(SaveWindowState(c), state);
  EXPECT_TRUE(c.popupStack.empty());
  ClosePopup(c);  // nothing open: nothing happens
  EXPECT_EQ(c.cells, before);
}

// Only the top popup has a double frame and a title in its own attribute. Opening another redraws
// the one beneath with a single frame and its title in the frame attribute, and closing has to
// undo that as well as return the covered cells.
TEST_F(ConsoleTest, ASecondPopupCoversTheFirstAndGivesItBack) {
  OpenPopup(c, 10, 5, 40, 15, " FIRST ", 11, 12);
  WindowState firstInterior = SaveWindowState(c);
  OpenPopup(c, 20, 8, 50, 12, " SECOND ", 10, 11);
  EXPECT_EQ(CharAt(t.app, 10, 5), 218);  // the first is framed single
  EXPECT_EQ(CharAt(t.app, 11, 5), 196);
  EXPECT_EQ(RowText(t.app, 5, 22, 28), " FIRST ");
  EXPECT_EQ(AttrAt(t.app, 22, 5), 12);  // its title in the frame attribute
  EXPECT_EQ(CharAt(t.app, 20, 8), 201);
  ClosePopup(c);
  EXPECT_EQ(CharAt(t.app, 10, 5), 201);
  EXPECT_EQ(CharAt(t.app, 10, 10), 186);
  EXPECT_EQ(AttrAt(t.app, 22, 5), 11);
  WindowState now = SaveWindowState(c);
  EXPECT_EQ(std::tie(now.x1, now.y1, now.x2, now.y2),
            std::tie(firstInterior.x1, firstInterior.y1, firstInterior.x2, firstInterior.y2));
  EXPECT_EQ(now.x1, 11);
  EXPECT_EQ(now.y2, 14);
  ClosePopup(c);
  EXPECT_EQ(CharAt(t.app, 10, 5), ' ');
}

// A title is cut twice: to 63 characters when it is stored, and to the interior width when it is
// drawn. In a popup 20 columns wide 18 characters show, so both corners survive, while the stored
// title keeps its 63.
TEST_F(ConsoleTest, LongTitlesAreCut) {
  std::string seventy(70, 'T');
  OpenPopup(c, 1, 1, 80, 25, seventy, 11, 12);
  EXPECT_EQ(RowText(t.app, 1, 9, 71), std::string(63, 'T'));
  EXPECT_EQ(CharAt(t.app, 8, 1), 205);
  EXPECT_EQ(CharAt(t.app, 72, 1), 205);
  ClosePopup(c);
  OpenPopup(c, 1, 3, 20, 6, seventy, 11, 12);
  EXPECT_EQ(CharAt(t.app, 1, 3), 201);
  EXPECT_EQ(RowText(t.app, 3, 2, 19), std::string(18, 'T'));
  EXPECT_EQ(CharAt(t.app, 20, 3), 187);
  EXPECT_EQ(c.popupStack.back().title.size(), 63u);
}

TEST_F(ConsoleTest, DoubleBoxIsDrawnThroughTextOutput) {
  DrawDoubleBox(c, 1, 6, 61, 18, 7);
  EXPECT_EQ(CharAt(t.app, 1, 6), 201);
  EXPECT_EQ(CharAt(t.app, 2, 6), 205);
  EXPECT_EQ(CharAt(t.app, 61, 6), 187);
  EXPECT_EQ(CharAt(t.app, 61, 12), 186);
  EXPECT_EQ(CharAt(t.app, 1, 12), 186);
  EXPECT_EQ(CharAt(t.app, 1, 18), 200);
  EXPECT_EQ(CharAt(t.app, 60, 18), 205);
  EXPECT_EQ(CharAt(t.app, 61, 18), 188);
  EXPECT_EQ(AttrAt(t.app, 30, 18), 7);
}

TEST_F(ConsoleTest, HighlightTwiceRestoresAndInvertLeavesTheCursorThere) {
  PaintPattern();
  auto before = c.cells;
  HighlightRun(c, 2, 6, 17, 80);
  // Cells are stored row by row from index 0, so column 2 of row 6 is at 5 * 80 + 1. The run is 17
  // cells long and ends at column 18. Its mask is applied by exclusive or, which is why a second
  // call restores the screen.
  EXPECT_EQ(AttrAt(t.app, 2, 6), before[5 * 80 + 1].attr ^ 80);
  EXPECT_EQ(AttrAt(t.app, 19, 6), before[5 * 80 + 18].attr);
  HighlightRun(c, 2, 6, 17, 80);
  EXPECT_EQ(c.cells, before);
  InvertCell(c, 7, 9, 0x0F);
  EXPECT_EQ(CursorColumn(c), 7);
  EXPECT_EQ(CursorRow(c), 9);
}

struct ChoiceCase {
  const char* name;
  std::vector<platform::KeyCode> keys;
  int expected;
};

class ChoicePromptTest : public ConsoleTest, public ::testing::WithParamInterface<ChoiceCase> {};

// The result is the row counted from 0, and the cells must end as they began, whichever way the
// prompt is left.
TEST_P(ChoicePromptTest, PicksARowAndLeavesNoBar) {
  SetWindow(c, 61, 6, 74, 9);
  SetBackground(c, 0);
  ClearWindow(c);
  auto before = c.cells;
  for (auto k : GetParam().keys) t.terminal.Press(k);
  EXPECT_EQ(ChoicePrompt(c, 2, 1, 14, 4, 0, 32, "ABCD"), GetParam().expected);
  EXPECT_EQ(c.cells, before);
  EXPECT_EQ(c.cursorShape, kNormalCursor);
}

// A letter moves the bar but does not confirm it; Enter does. Esc gives 0 even after the bar has
// moved. The arrows stop at the first and last rows instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(
    Keys, ChoicePromptTest,
    ::testing::Values(ChoiceCase{"Enter", {13}, 0}, ChoiceCase{"LowerC", {'c', 13}, 2},
                      ChoiceCase{"UpperC", {'C', 13}, 2},
                      ChoiceCase{"EscAfterMoving", {'c', 27}, 0},
                      ChoiceCase{"UpOnFirstRow", {ExtendedKey(72), 13}, 0},
                      ChoiceCase{"DownPastLast", {'D', ExtendedKey(80), 13}, 3},
                      ChoiceCase{
                          "DownThenUp", {ExtendedKey(80), ExtendedKey(80), ExtendedKey(72), 13}, 1},
                      ChoiceCase{"UnknownLetterIgnored", {'x', 'b', 13}, 1}),
    [](const auto& param) { return param.param.name; });

TEST_F(ConsoleTest, ChoicePromptShowsTheBarWhileWaiting) {
  SetWindow(c, 61, 6, 74, 9);
  t.terminal.Press('c');
  // No Enter is queued, so the prompt is still waiting when the script runs out of keys. The
  // exception ends it there with the bar on the screen and the cursor hidden.
  EXPECT_THROW(ChoicePrompt(c, 2, 1, 14, 4, 0, 32, "ABCD"), platform::ScriptExhausted);
  EXPECT_EQ(AttrAt(t.app, 62, 8), 0x07 ^ 32);  // row 3 of the window, columns 2-13
  EXPECT_EQ(AttrAt(t.app, 73, 8), 0x07 ^ 32);
  EXPECT_EQ(AttrAt(t.app, 74, 8), 0x07);
  EXPECT_EQ(AttrAt(t.app, 62, 6), 0x07);
  EXPECT_EQ(c.cursorShape, kHiddenCursor);
}

// ReadKeyCode joins the two halves into one number with the scan code in the high byte: 72 is 0x48
// and gives 0x4800. ReadRawKey hands them out one at a time.
TEST_F(ConsoleTest, ExtendedKeysArriveAsZeroThenScanCode) {
  t.terminal.Press(ExtendedKey(72)).Press(ExtendedKey(80)).Press('a').Press(ExtendedKey(83));
  EXPECT_EQ(ReadKeyCode(c), 0x4800);
  EXPECT_EQ(ReadKeyCode(c), 0x5000);
  EXPECT_EQ(ReadKeyCode(c), 97);
  EXPECT_EQ(ReadRawKey(c), 0);
  EXPECT_TRUE(KeyWaiting(c));  // the scan code is still pending
  EXPECT_EQ(ReadRawKey(c), 83);
  EXPECT_FALSE(KeyWaiting(c));
}

TEST_F(ConsoleTest, FlushDiscardsTypedAheadKeysAndTheSecondHalfOfAnExtendedKey) {
  t.terminal.Press(ExtendedKey(72)).Type("xyz");
  EXPECT_EQ(ReadRawKey(c), 0);
  // At this point the scan code 72 is still pending ahead of xyz. If it survived the flush, the
  // next read would take it for an ordinary character.
  FlushKeyboard(c);
  EXPECT_FALSE(KeyWaiting(c));
  t.terminal.Type("q");
  EXPECT_EQ(ReadRawKey(c), 'q');
}

TEST_F(ConsoleTest, ReadLineEditsAndCutsToItsLength) {
  SetWindow(c, 1, 10, 80, 12);
  t.terminal.Type("ab").Press(8).Type("cd").Press(ExtendedKey(75)).Type("e\r");
  // The limit applies to the result and not to the typing: acde is echoed in full and acd is
  // returned. The extended key 75 has no effect on the line.
  EXPECT_EQ(ReadLine(c, 3), "acd");
  EXPECT_EQ(RowText(t.app, 10, 1, 6), "acde  ");
  EXPECT_EQ(CursorRow(c), 2);  // Enter echoed a line end
  EXPECT_EQ(CursorColumn(c), 1);
  // Esc erases the whole line and code 19 erases one character, so ok becomes o before the K is
  // typed.
  t.terminal.Type("wrong").Press(27).Type("ok").Press(19).Type("K\r");
  EXPECT_EQ(ReadLine(c, 14), "oK");
  EXPECT_EQ(RowText(t.app, 11, 1, 6), "oK    ");
}

// The keys that leave a line act only where it may be left (Esc only on an empty line, where
// it otherwise erases the line); Ctrl-A erases the line, an extended key types nothing.
TEST_F(ConsoleTest, TheKeysThatLeaveALineActOnlyWhereItMayBeLeft) {
  const platform::KeyCode kF1 = ExtendedKey(59);
  const struct {
    const char* what;
    std::vector<platform::KeyCode> keys;
    bool mayLeave;
    std::optional<std::string> line;
  } cases[] = {
      {"Ctrl-C leaves", {'a', 3}, true, std::nullopt},
      {"Ctrl-D leaves", {'a', 4}, true, std::nullopt},
      {"Esc on an empty line leaves", {27}, true, std::nullopt},
      {"Esc after text erases it", {'a', 'b', 27, 'c', '\r'}, true, "c"},
      {"Ctrl-A erases the line", {'a', 'b', 1, 'c', '\r'}, true, "c"},
      {"an extended key types nothing", {'a', kF1, 'c', '\r'}, true, "ac"},
      {"Ctrl-C and Ctrl-D are nothing elsewhere", {'a', 3, 4, '\r'}, false, "a"},
      {"Esc on an empty line is nothing elsewhere", {27, 'c', '\r'}, false, "c"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    for (platform::KeyCode key : k.keys) t.terminal.Press(key);
    // An empty optional means that the line was left, which differs from an entered line with no
    // text. ReadLine has no such outcome, so its string is wrapped for the comparison.
    const std::optional<std::string> line =
        k.mayLeave ? ReadLineOrLeave(c, 14) : std::optional<std::string>(ReadLine(c, 14));
    EXPECT_EQ(line, k.line);
    // Drops keys that a failing case did not consume, so they cannot spill into the next one.
    FlushKeyboard(c);
  }
}

TEST_F(ConsoleTest, TheTickRunsAbout18TimesASecondWhileWaiting) {
  int ticks = 0;
  SetTickHandler(c, [&] { ++ticks; });
  t.terminal.Wait(10'000).Type("k");
  EXPECT_EQ(ReadRawKey(c), 'k');
  // Ten seconds at about 18.2 ticks a second make 182, and the one-second pause below adds about
  // 18. The margin of 1 allows for a tick that falls on the edge.
  EXPECT_NEAR(ticks, 182, 1);
  Pause(c, 1000);
  EXPECT_NEAR(ticks, 200, 1);
  ClearTickHandler(c);
  Pause(c, 1000);
  EXPECT_NEAR(ticks, 200, 1);
}

TEST_F(ConsoleTest, PauseWaitsWithoutTakingKeys) {
  t.terminal.Type("z");
  int64_t start = t.clock.MonotonicMicros();
  Pause(c, 140);
  EXPECT_EQ(t.clock.MonotonicMicros() - start, 140'000);
  EXPECT_TRUE(KeyWaiting(c));
}

TEST_F(ConsoleTest, PausesCountAgainstTheScriptsWaitBeforeAKey) {
  t.terminal.Wait(1000).Type("k");
  int frames = 0;
  do {
    Pause(c, 100);
    ++frames;
  } while (!KeyWaiting(c));
  // Ten pauses of 100 ms use up the scripted wait of 1000 ms, so the key is there at the first
  // check after the tenth.
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(ReadRawKey(c), 'k');
}

TEST_F(ConsoleTest, WaitingShowsTheCellsAndCursorShape) {
  SetWindow(c, 2, 7, 60, 17);
  WriteText(c, "CQ");
  ShowInsertCursor(c);
  t.terminal.Type("x");
  ReadRawKey(c);
  EXPECT_EQ(t.terminal.Shown()[6 * 80 + 1].ch, 'C');
  // The terminal is given screen coordinates: the window starts at column 2 and two characters
  // were written, so the cursor stands in column 4.
  EXPECT_EQ(t.terminal.CursorColumn(), 4);
  EXPECT_EQ(t.terminal.CursorRow(), 7);
  EXPECT_EQ(t.terminal.Style(), platform::CursorStyle::Insert);
  HideCursor(c);
  Refresh(c);
  EXPECT_EQ(t.terminal.Style(), platform::CursorStyle::Hidden);
}

TEST_F(ConsoleTest, ScreenMemoryRoundTrips) {
  PaintPattern();
  auto bytes = ReadScreenMemory(c);
  EXPECT_EQ(bytes[0], 'A');
  // Each cell takes two bytes, the character and then its attribute, so byte 3 is the attribute of
  // the second cell.
  EXPECT_EQ(bytes[3], 1);
  auto before = c.cells;
  ClearWindow(c);
  WriteScreenMemory(c, bytes);
  EXPECT_EQ(c.cells, before);
}

TEST(ConsoleStrings, RemoveCharAndUpperCaseAndLetterIndex) {
  EXPECT_EQ(RemoveChar("5 9", ' '), "59");
  EXPECT_EQ(RemoveChar("   ", ' '), "");
  EXPECT_EQ(UpperCase("oh2ab/p"), "OH2AB/P");
  // A byte outside ASCII passes through unchanged.
  EXPECT_EQ(UpperCase("\x81z"), "\x81Z");
  // Positions count from 1 here, which leaves 0 free to mean that the letter is not in the list.
  EXPECT_EQ(LetterIndex("ABCD", 'c'), 3);
  EXPECT_EQ(LetterIndex("ABCD", 'C'), 3);
  EXPECT_EQ(LetterIndex("ABCD", 'e'), 0);
}

}  // namespace
}  // namespace kal::console
