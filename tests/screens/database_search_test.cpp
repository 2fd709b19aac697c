/*
 * Runs the database search against scripted keys and reads its pop-up from the screen. A script
 * that runs out throws while the search waits for a key, which leaves the pop-up open for the
 * checks; where the keys suffice, the search returns and the screen must be as before. The fixture
 * loads 100 entries, 75 of them in KB, enough for several pauses.
 */
#include "screens/database_search.h"

#include <gtest/gtest.h>

#include <string>

#include "core/calls_file.h"
#include "screen_support.h"
#include "screens/main_screen.h"

namespace kal::screens {
namespace {

using test::CharAt;
using test::RowText;

class SearchDatabaseTest : public ::testing::Test {
 protected:
  test::TestScreen t;
  core::CallDatabase db;

  void SetUp() override {
    // LoadWith sizes the entries by this capacity, so it is set first.
    db.dbCapacity = core::kMaxDatabaseEntries;
    std::string file;
    // Odd calls up to 49 are the first 25 KB matches and calls 101 to 150 the next 50. Match 22 is
    // therefore call 43, match 26 call 101 and match 44 call 119.
    for (int i = 1; i <= 50; ++i) file += test::CallsFileLines(i, 1, i % 2 ? "KB" : "KA");
    for (int i = 1; i <= 50; ++i) file += test::CallsFileLines(100 + i, 1, "KB");
    LoadWith(file);
    FillScreen();
  }
  // The entries of the file's lines, as DBASE holds them.
  void LoadWith(std::string_view lines) {
    // Clears the whole table, so a second load keeps nothing of the first.
    db.dbEntry.assign(db.dbCapacity, {});
    db.dbCount = 0;
    std::size_t at = 0;
    while (at < lines.size()) {
      // Each line, the last included, has to end in CR LF, because the step to the next one counts
      // on finding it.
      std::size_t end = lines.find("\r\n", at);
      db.dbEntry[db.dbCount++].assign(lines.substr(at, end - at));
      at = end + 2;
    }
  }
  void FillScreen() {
    // A pattern in every cell makes any spot the search fails to restore visible.
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) console::CellAt(t.console, col, row) = {'#', 0x2F};
    screens::UseLogWindow(t.console);
  }
  // Interior row r of the " FOUND in DBASE " pop-up (screen columns 51-75).
  std::string FoundRow(int r) { return RowText(t.console, r + 2, 51, 75); }
  static std::string Match(int n, int call, std::string_view district) {
    std::string number = std::to_string(n);
    std::string entry = "C" + std::to_string(call);
    entry.resize(8, ' ');
    // The number is right-aligned in 6 columns, then come 2 blanks, 8 for the call, 2 for the
    // district and 7 blanks: the 25 columns of the interior.
    return " " + std::string(5 - number.size(), ' ') + number + "  " + entry +
           std::string(district) + std::string(7, ' ');
  }
};

TEST_F(SearchDatabaseTest, ListsMatchesNumberedAndPausesEvery22) {
  // Typed in small letters, yet it has to find the KB entries.
  t.terminal.Type("kb\r");
  EXPECT_THROW(SearchDatabase(t.console, db), platform::ScriptExhausted);
  EXPECT_EQ(CharAt(t.console, 50, 2), 201);  // the double frame
  EXPECT_NE(RowText(t.console, 2, 50, 76).find(" FOUND in DBASE "), std::string::npos);
  EXPECT_EQ(FoundRow(1), Match(1, 1, "KB"));
  EXPECT_EQ(FoundRow(22), Match(22, 43, "KB"));
  EXPECT_EQ(t.console.cursorShape, console::kHiddenCursor);
}

TEST_F(SearchDatabaseTest, AKeyAtThePauseScrollsOnAndAnExtendedKeyIsOneKey) {
  // Down at the first pause; the list must stop again at match 44, not run past it.
  t.terminal.Type("KB\r").Press(platform::key::kDown);
  EXPECT_THROW(SearchDatabase(t.console, db), platform::ScriptExhausted);
  // The second page holds matches 23 to 44, so the first 22 have scrolled out.
  EXPECT_EQ(FoundRow(1), Match(23, 45, "KB"));
  EXPECT_EQ(FoundRow(3), Match(25, 49, "KB"));
  EXPECT_EQ(FoundRow(4), Match(26, 101, "KB"));
  EXPECT_EQ(FoundRow(22), Match(44, 119, "KB"));
}

TEST_F(SearchDatabaseTest, EscAtAPauseEndsAtOnceAndRestoresTheScreen) {
  platform::ScreenCells before = t.console.cells;
  t.terminal.Type("KB\r").Press(platform::kKeyEsc).Type("X");
  SearchDatabase(t.console, db);  // returns without waiting for another key
  EXPECT_EQ(t.console.cells, before);
  EXPECT_TRUE(t.console.popupStack.empty());
  EXPECT_EQ(t.console.attr >> 4, console::kGreen);
  // Keys typed ahead are discarded.
  EXPECT_EQ(t.terminal.KeysLeft(), 0u);
  EXPECT_FALSE(console::KeyWaiting(t.console));
}

TEST_F(SearchDatabaseTest, NothingFoundWaitsForAKey) {
  // The throw leaves the pop-up open, so each round closes it before the next one repaints the
  // screen.
  for (const char* typed : {"ZZ\r", "\r"}) {  // an empty text matches nothing
    SCOPED_TRACE(typed);
    FillScreen();
    t.terminal.Type(typed);
    EXPECT_THROW(SearchDatabase(t.console, db), platform::ScriptExhausted);
    EXPECT_EQ(FoundRow(1), "  Nothing found...       ");
    while (!t.console.popupStack.empty()) console::ClosePopup(t.console);
  }
}

TEST_F(SearchDatabaseTest, ShortListWaitsForOneKeyThenCloses) {
  LoadWith("AB1CD   AD\r\nOH2XYZ  KB\r\nS51A    AD\r\n");
  t.terminal.Type("ad\r").Type("Q");
  // Typing only queues keys, so the screen is still untouched here.
  platform::ScreenCells before = t.console.cells;
  SearchDatabase(t.console, db);
  EXPECT_EQ(t.console.cells, before);
  EXPECT_EQ(t.terminal.KeysLeft(), 0u);

  // The same search without the closing key stops at its wait, where the list can be read.
  t.terminal.Type("ad\r");
  EXPECT_THROW(SearchDatabase(t.console, db), platform::ScriptExhausted);
  EXPECT_EQ(FoundRow(1), "     1  AB1CD   AD       ");
  EXPECT_EQ(FoundRow(2), "     2  S51A    AD       ");
  // OH2XYZ is in KB and takes no number, so only two rows are filled.
  EXPECT_EQ(FoundRow(3), std::string(25, ' '));
}

}  // namespace
}  // namespace kal::screens
