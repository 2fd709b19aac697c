#include "control/log_search.h"

#include <gtest/gtest.h>

#include "log_fixture.h"
#include "screens/main_screen.h"

namespace kal::control {

using namespace console;
using namespace screens;
namespace {

using test::AttrAt;
using test::CharAt;
using test::RowText;

constexpr uint8_t kMarkAttr = 0x2D;  // light magenta on green

class LogSearchTest : public test::LogFixture {
 protected:
  // Calls 1-30: every third contains OH; QSO 17 holds a 7 in its call, QSO 20 in its district.
  void MakeSearchLog() {
    std::vector<std::string> calls;
    for (int i = 1; i <= 30; ++i)
      calls.push_back(i % 3 == 0 ? "DL" + Letters(i) + "OH" : "SP" + Letters(i));
    // The vector counts from 0, so element 16 is the call of QSO 17.
    calls[16] = "S57X";
    MakeLog(30, 0, 10, calls);
    log.Slot(20).district.assign("Z7");
    FillPage();
  }
  // Gives each contact its own two letters: 1 becomes "BA" and 30 becomes "EB", so the call of QSO
  // 30 is "DLEBOH".
  static std::string Letters(int i) {
    return std::string(1, char('A' + i % 26)) + char('A' + i / 26);
  }
  // The page as the log window shows it with the entry line on row 10.
  void FillPage() {
    log.currentIndex = 31;
    app.view.currentRow = 10;
    int saved = log.currentIndex;
    log.currentIndex = 22;
    DrawLogPage(app.console, app.log, PageDirection::CurrentAtTop);
    log.currentIndex = static_cast<uint16_t>(saved);
  }
  // Whether row r carries the search mark right behind its call.
  bool MarkedRow(int r, int index) {
    // Turns the window column of the call into a screen column and adds the call's length, which
    // gives the cell just after its last character.
    int col = kLogWindowX1 + kCallColumn - 1 + static_cast<int>(log.Slot(index).call.size());
    return CharAt(app, col, r + 6) == 17 && AttrAt(app, col, r + 6) == kMarkAttr;
  }
};

TEST_F(LogSearchTest, TextStopsOnEachOlderMatchAndEscEndsThere) {
  MakeSearchLog();
  t.terminal.Type("oh\r");
  EXPECT_THROW(SearchLog(app), platform::ScriptExhausted);
  EXPECT_EQ(app.search.searchText, "OH");
  EXPECT_EQ(log.currentIndex, 30);
  EXPECT_EQ(app.view.currentRow, 9);
  EXPECT_TRUE(MarkedRow(9, 30));
  EXPECT_EQ(app.console.cursorShape, kHiddenCursor);

  // The first search left the index on 30, so the page and the starting point are set up again.
  FillPage();
  // Up and x both just send the search on, from 30 to 27 and then 24; Esc ends it there.
  t.terminal.Type("oh\r").Press(platform::key::kUp).Type("x").Press(platform::kKeyEsc);
  t.terminal.Type("Q");  // typed ahead: discarded
  SearchLog(app);
  EXPECT_EQ(log.currentIndex, 24);
  EXPECT_EQ(app.view.currentRow, 3);
  EXPECT_TRUE(MarkedRow(9, 30));
  EXPECT_TRUE(MarkedRow(6, 27));
  EXPECT_TRUE(MarkedRow(3, 24));
  EXPECT_FALSE(MarkedRow(4, 25));
  EXPECT_EQ(t.terminal.KeysLeft(), 0u);
  EXPECT_FALSE(KeyWaiting(app.console));
  EXPECT_EQ(app.console.cursorShape, kOverwriteCursor);
  EXPECT_EQ(CursorColumn(app.console), kCallColumn);
  EXPECT_EQ(CursorRow(app.console), 3);
  EXPECT_TRUE(app.console.popupStack.empty());
}

TEST_F(LogSearchTest, WalkPastTheTopRowRedrawsThePageWithTheMatchOnRow1) {
  MakeSearchLog();
  t.terminal.Type("OH\r");
  // From row 9 the matches climb three rows at a time to row 3 for QSO 24. QSO 21 would be on row
  // 0, so the page is redrawn with it on row 1, and again for 18.
  for (int i = 0; i < 4; ++i) t.terminal.Type(" ");
  EXPECT_THROW(SearchLog(app), platform::ScriptExhausted);
  EXPECT_EQ(log.currentIndex, 18);  // 30, 27, 24, 21, 18
  EXPECT_EQ(app.view.currentRow, 1);
  EXPECT_EQ(NumberOnRow(1), 18);
  EXPECT_TRUE(MarkedRow(1, 18));
}

TEST_F(LogSearchTest, MatchRules) {
  MakeSearchLog();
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
    app.search.searchText.assign(k.text);
    log.currentIndex = static_cast<uint16_t>(k.index);
    app.view.currentRow = 1;
    // Redrawing wipes the mark of the case before, which would otherwise still be on row 1.
    DrawLogPage(app.console, app.log, PageDirection::CurrentAtTop);
    // MatchesSearch draws the mark itself when it finds a match, so it has to run before MarkedRow
    // looks for one.
    EXPECT_EQ(MatchesSearch(app, k.index), k.match);
    EXPECT_EQ(MarkedRow(1, k.index), k.match);
  }
}

// The number has to match as a whole, while call and district only need to contain the text: 27 is
// passed over, although it ends in 7.
TEST_F(LogSearchTest, NumberSearchWalksToQso7AndItsMatchesAbove) {
  MakeSearchLog();
  t.terminal.Type("7\r").Type("ab");
  EXPECT_THROW(SearchLog(app), platform::ScriptExhausted);
  EXPECT_EQ(log.currentIndex, 7);  // 20 (district), 17 (call), then 7 (number)
  EXPECT_EQ(app.view.currentRow, 1);
  EXPECT_TRUE(MarkedRow(1, 7));
}

TEST_F(LogSearchTest, AMatchOnQso1EndsAfterOneKey) {
  std::vector<std::string> calls(30, "SP1A");
  calls[0] = "OH1AA";
  MakeLog(30, 5, 5, calls);
  DrawLogPage(app.console, app.log, PageDirection::CurrentAtTop);
  log.currentIndex = 5;
  // Exactly one key follows the prompt; a second read would throw, so a normal return proves that
  // the search ends after it.
  t.terminal.Type("OH\r").Type("x");
  SearchLog(app);
  EXPECT_EQ(log.currentIndex, 1);
  EXPECT_EQ(app.view.currentRow, 1);
  EXPECT_EQ(t.terminal.KeysLeft(), 0u);
}

TEST_F(LogSearchTest, NothingFoundOrLine1WaitsForOneKeyOnLine1) {
  MakeSearchLog();
  t.terminal.Type("ZZZ\r").Type("x");
  SearchLog(app);
  EXPECT_EQ(log.currentIndex, 1);
  EXPECT_EQ(app.view.currentRow, 1);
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
  t.terminal.Type("oh");
  EXPECT_THROW(SearchLog(app), platform::ScriptExhausted);
  EXPECT_EQ(RowText(app, 22, 22, 50), "╔════ SEARCH IN THE LOG ════╗");
  // The prompt shows the text as typed; it becomes capitals only in searchText, once Enter accepts
  // it.
  EXPECT_EQ(RowText(app, 23, 23, 49), "  oh                       ");
}

}  // namespace
}  // namespace kal::control
