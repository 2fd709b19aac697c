/*
 * Runs the log search with scripted keys on a prepared log and reads the outcome from the screen
 * cells, the current line and the current row. SearchLog takes its text from a prompt, walks from
 * the current line towards QSO 1 and waits for a key at each stop. A script that runs dry throws
 * ScriptExhausted, which freezes the search at that stop so its state can be checked; a search
 * that ends by itself returns normally. The second group of tests calls the partial call and
 * district checks directly and reads the list they draw below the log.
 */
#include "screens/log_search.h"

#include <gtest/gtest.h>

#include "log_fixture.h"

namespace kal::screens {

using namespace console;
namespace {

using test::AttrAt;
using test::CharAt;
using test::RowText;

constexpr uint8_t kMarkAttr = 0x2D;  // light magenta on green

class LogSearchTest : public test::LogFixture {
 protected:
  // Calls 1-30: every third contains OH; QSO 17 holds a 7 in its call, QSO 20 in its district.
  void MakeSearchLog() {
    // The vector counts from 0 and the log slots from 1, so calls[16] is QSO 17. Neither 17 nor 20
    // is a multiple of three, so the two special records leave the OH calls as they are.
    std::vector<std::string> calls;
    for (int i = 1; i <= 30; ++i)
      calls.push_back(i % 3 == 0 ? "DL" + Letters(i) + "OH" : "SP" + Letters(i));
    calls[16] = "S57X";
    MakeLog(30, 0, 10, calls);
    log.Slot(20).district.assign("Z7");
    FillPage();
  }
  static std::string Letters(int i) {
    // Two letters keep the calls distinct beyond 26: 5 gives FA, 27 gives BB, 30 gives EB.
    return std::string(1, char('A' + i % 26)) + char('A' + i / 26);
  }
  // The page as the log window shows it with the entry line on row 10.
  void FillPage() {
    log.currentIndex = 31;
    app.run.currentRow = 10;
    int saved = log.currentIndex;
    log.currentIndex = 22;
    DrawLogPage(app, PageDirection::CurrentAtTop);
    log.currentIndex = static_cast<uint16_t>(saved);
  }
  // Whether row r carries the search mark right behind its call.
  bool MarkedRow(int r, int index) {
    // The window column becomes a screen column by adding kLogWindowX1 - 1, and the length of the
    // call steps to the cell after it. Calls start in screen column 15, so the six characters of
    // DLEBOH put the mark in column 21. Window row r is screen row r + 6.
    int col = kLogWindowX1 + kCallColumn - 1 + static_cast<int>(log.Slot(index).call.size());
    return CharAt(app, col, r + 6) == 17 && AttrAt(app, col, r + 6) == kMarkAttr;
  }
};

TEST_F(LogSearchTest, TextStopsOnEachOlderMatchAndEscEndsThere) {
  MakeSearchLog();
  t.terminal.Type("oh\r");
  // The script ends while the search waits at its first match. QSO 30 lies one line above the
  // entry line, hence row 9, and the cursor is still hidden.
  EXPECT_THROW(SearchLog(app), platform::ScriptExhausted);
  EXPECT_EQ(app.search.searchText, "OH");
  EXPECT_EQ(log.currentIndex, 30);
  EXPECT_EQ(app.run.currentRow, 9);
  EXPECT_TRUE(MarkedRow(9, 30));
  EXPECT_EQ(app.console.cursorShape, kHiddenCursor);

  FillPage();
  // Enter stops at 30, Up moves on to 27, x to 24, and Esc ends the search there. A key other than
  // Esc continues, and an extended key such as Up counts as one key.
  t.terminal.Type("oh\r").Press(platform::key::kUp).Type("x").Press(platform::kKeyEsc);
  t.terminal.Type("Q");  // typed ahead: discarded
  SearchLog(app);
  EXPECT_EQ(log.currentIndex, 24);
  EXPECT_EQ(app.run.currentRow, 3);
  EXPECT_TRUE(MarkedRow(9, 30));
  EXPECT_TRUE(MarkedRow(6, 27));
  EXPECT_TRUE(MarkedRow(3, 24));
  EXPECT_FALSE(MarkedRow(4, 25));
  EXPECT_EQ(t.terminal.KeysLeft(), 0u);
  // Q was queued behind Esc. It must not reach the editor as input, so the queue has to be empty
  // on return.
  EXPECT_FALSE(KeyWaiting(app.console));
  EXPECT_EQ(app.console.cursorShape, kOverwriteCursor);
  EXPECT_EQ(CursorColumn(app.console), kCallColumn);
  EXPECT_EQ(CursorRow(app.console), 3);
  EXPECT_TRUE(app.console.popupStack.empty());
}

TEST_F(LogSearchTest, WalkPastTheTopRowRedrawsThePageWithTheMatchOnRow1) {
  MakeSearchLog();
  t.terminal.Type("OH\r");
  for (int i = 0; i < 4; ++i) t.terminal.Type(" ");
  EXPECT_THROW(SearchLog(app), platform::ScriptExhausted);
  EXPECT_EQ(log.currentIndex, 18);  // 30, 27, 24, 21, 18
  EXPECT_EQ(app.run.currentRow, 1);
  EXPECT_EQ(NumberOnRow(1), 18);
  EXPECT_TRUE(MarkedRow(1, 18));
}

TEST_F(LogSearchTest, MatchRules) {
  MakeSearchLog();
  // A number has to match as a whole, while a call or district may match in part. KB occurs
  // neither in the number 5 nor in the call SPFA, so that match must come from another part of the
  // record. An empty text matches nothing.
  struct Case {
    const char* text;
    int index;
    bool match;
  } cases[] = {
      {"7", 7, true},   // its number
      {"7", 17, true},  // its call
      {"7", 20, true},  // its district
      {"7", 8, false}, {"17", 17, true}, {"S57", 17, true},
      {"", 7, false},  {"KB", 5, true},  {"KBX", 5, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.text) + " on " + std::to_string(k.index));
    // The text is set before the page is drawn because drawing a line also decides whether it gets
    // the mark. This checks MatchesSearch and the drawn mark against the same expectation.
    app.search.searchText.assign(k.text);
    log.currentIndex = static_cast<uint16_t>(k.index);
    app.run.currentRow = 1;
    DrawLogPage(app, PageDirection::CurrentAtTop);
    EXPECT_EQ(MatchesSearch(app, k.index), k.match);
    EXPECT_EQ(MarkedRow(1, k.index), k.match);
  }
}

TEST_F(LogSearchTest, NumberSearchWalksToQso7AndItsMatchesAbove) {
  MakeSearchLog();
  // Two keys lead past 20 and 17 to 7. QSO 27 is no stop although its number contains a 7, which
  // shows that numbers are compared whole.
  t.terminal.Type("7\r").Type("ab");
  EXPECT_THROW(SearchLog(app), platform::ScriptExhausted);
  EXPECT_EQ(log.currentIndex, 7);  // 20 (district), 17 (call), then 7 (number)
  EXPECT_EQ(app.run.currentRow, 1);
  EXPECT_TRUE(MarkedRow(1, 7));
}

TEST_F(LogSearchTest, AMatchOnQso1EndsAfterOneKey) {
  std::vector<std::string> calls(30, "SP1A");
  calls[0] = "OH1AA";
  MakeLog(30, 5, 5, calls);
  DrawLogPage(app, PageDirection::CurrentAtTop);
  log.currentIndex = 5;
  t.terminal.Type("OH\r").Type("x");
  SearchLog(app);
  EXPECT_EQ(log.currentIndex, 1);
  EXPECT_EQ(app.run.currentRow, 1);
  EXPECT_EQ(t.terminal.KeysLeft(), 0u);
}

TEST_F(LogSearchTest, NothingFoundOrLine1WaitsForOneKeyOnLine1) {
  MakeSearchLog();
  t.terminal.Type("ZZZ\r").Type("x");
  SearchLog(app);
  EXPECT_EQ(log.currentIndex, 1);
  EXPECT_EQ(app.run.currentRow, 1);
  EXPECT_EQ(Page(), Lines(1));

  // Alt-S on line 1: the prompt, one key, the end; line 1 itself is never tested.
  t.terminal.Type("DL\r");
  EXPECT_THROW(SearchLog(app), platform::ScriptExhausted);
  t.terminal.Type("DL\r").Type("x");
  SearchLog(app);
  EXPECT_EQ(log.currentIndex, 1);
  EXPECT_EQ(t.terminal.KeysLeft(), 0u);
}

TEST_F(LogSearchTest, PromptIsTheSearchPopup) {
  MakeSearchLog();
  // There is no Enter, so the prompt is still open when the script ends. The text stands as typed,
  // in small letters; the first test shows that it is stored in capitals.
  t.terminal.Type("oh");
  EXPECT_THROW(SearchLog(app), platform::ScriptExhausted);
  EXPECT_EQ(RowText(app, 22, 22, 50), "╔════ SEARCH IN THE LOG ════╗");
  EXPECT_EQ(RowText(app, 23, 23, 49), "  oh                       ");
}

class PartialCheckTest : public test::LogFixture {
 protected:
  // List row 1 is screen row 19. A list column is 14 cells wide, and comparing the full width also
  // catches remains of a longer call.
  std::string ListCell(int column, int row) { return RowText(app, 18 + row, column, column + 13); }
  static std::string Padded(std::string s) {
    s.resize(14, ' ');
    return s;
  }
};

TEST_F(PartialCheckTest, ListFollowsThePrefixAsItIsTyped) {
  MakeLog(6, 0, 7, {"OH2AA", "OK1XY", "OH1BB", "DL1AA", "OH2BB", "ON4ZZ"});
  MoveCursor(app.console, 16, 7);
  struct Step {
    const char* typed;
    std::vector<std::string> listed;
  } steps[] = {{"O", {"OH2AA", "OK1XY", "OH1BB", "OH2BB", "ON4ZZ"}},
               {"OH", {"OH2AA", "OH1BB", "OH2BB"}},
               {"OH2", {"OH2AA", "OH2BB"}},
               {"OH", {"OH2AA", "OH1BB", "OH2BB"}},  // after Backspace
               {"", {}}};
  // All steps draw over the same screen, so a shorter list has to erase the longer one before it,
  // and an empty text has to clear the list.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.typed);
    PartialCallCheck(app, s.typed);
    for (int r = 1; r <= 7; ++r) {
      std::string expected = r <= static_cast<int>(s.listed.size())
                                 ? Padded(s.listed[static_cast<size_t>(r - 1)])
                                 : Padded("");
      EXPECT_EQ(ListCell(3, r), expected);
    }
    EXPECT_EQ(AttrAt(app, 1, 19), 0x1F);
    EXPECT_EQ(AttrAt(app, 61, 25), 0x1F);
    // The check runs while a call is being typed, so cursor, window and colours must come back as
    // they were.
    EXPECT_EQ(CursorColumn(app.console), 16);
    EXPECT_EQ(CursorRow(app.console), 7);
    EXPECT_EQ(app.console.x1, kLogWindowX1);
    EXPECT_EQ(app.console.y1, kLogWindowY1);
    EXPECT_EQ(app.console.attr, 0x2F);
  }
}

TEST_F(PartialCheckTest, AtMost28CallsInFourColumnsOfSeven) {
  std::vector<std::string> calls;
  for (int i = 1; i <= 30; ++i) calls.push_back("OH" + std::to_string(i));
  MakeLog(30, 0, 10, calls);
  PartialCallCheck(app, "O");
  int columns[] = {3, 17, 31, 45};
  // The list runs down each column before starting the next: k = 1, r = 1 is OH8 and k = 3, r = 7
  // is OH28. OH29 and OH30 are dropped, which leaves the cells from column 59 on blank.
  for (int k = 0; k < 4; ++k)
    for (int r = 1; r <= 7; ++r)
      EXPECT_EQ(ListCell(columns[k], r), Padded("OH" + std::to_string(k * 7 + r)));
  EXPECT_EQ(RowText(app, 19, 59, 61), "   ");
}

TEST_F(PartialCheckTest, TheLineBeingEditedIsNotListed) {
  MakeLog(5, 3, 3, {"OH1A", "OH2B", "OH3C", "OH4D", "OH5E"});
  PartialCallCheck(app, "OH");
  EXPECT_EQ(ListCell(3, 1), Padded("OH1A"));
  EXPECT_EQ(ListCell(3, 2), Padded("OH2B"));
  EXPECT_EQ(ListCell(3, 3), Padded("OH4D"));
  EXPECT_EQ(ListCell(3, 4), Padded("OH5E"));
  EXPECT_EQ(ListCell(3, 5), Padded(""));
}

TEST_F(PartialCheckTest, DistrictCheckListsTheCallsByDistrict) {
  MakeLog(4, 0, 5, {"OH1A", "OH2B", "OH3C", "OH4D"});
  log.Slot(1).district.assign("AB");
  log.Slot(2).district.assign("KB");
  log.Slot(3).district.assign("AC");
  log.Slot(4).district.assign("BA");
  // The district has to begin with the text: BA contains an A but is not listed.
  PartialDistrictCheck(app, "A");
  EXPECT_EQ(ListCell(3, 1), Padded("OH1A"));
  EXPECT_EQ(ListCell(3, 2), Padded("OH3C"));
  EXPECT_EQ(ListCell(3, 3), Padded(""));
  PartialDistrictCheck(app, "AC");
  EXPECT_EQ(ListCell(3, 1), Padded("OH3C"));
  EXPECT_EQ(ListCell(3, 2), Padded(""));
}

}  // namespace
}  // namespace kal::screens
