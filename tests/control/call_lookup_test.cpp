/*
 * Runs call lookup, learning and search against a small call database and checks the result in the
 * database, the current log line and the screen cells. Lookup and learning tests load their
 * entries from a CALLS.DAT they write first, then call one function. A lookup lists the districts
 * it finds from row 19, column 1, and may fill in the current line's district; a refused learn
 * puts a notice on the same row.
 */
#include "control/call_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/app.h"
#include "screens/main_screen.h"
#include "test_support.h"

namespace kal::control {
namespace {

using test::AttrAt;
using test::RowText;
using test::WriteFileBytes;

// The high four bits are the background and the low four the text colour: 4 is red, F is white.
constexpr uint8_t kWhiteOnRed = 0x4F;
constexpr uint8_t kWhiteOnMagenta = 0x5F;

class CallLookupTest : public test::InTempDir {
 protected:
  // Must stay declared before app and db, which are references into it and are bound in
  // declaration order.
  test::TestApp t;
  App& app = t.app;
  core::CallDatabase& db = app.db;

  // With currentIndex equal to nextIndex the current line is the new one, the case in which a
  // lookup may change the district.
  void SetUp() override {
    InTempDir::SetUp();
    db.dbCapacity = core::kMaxDatabaseEntries;
    app.log.capacity = 20;
    app.log.records.assign(20, core::QsoRecord{});
    app.log.currentIndex = app.log.nextIndex = 1;
    screens::UseLogWindow(app.console);
  }

  // May be called repeatedly in one test: the tests rely on each load replacing the earlier
  // entries, not adding to them.
  void LoadWith(std::string_view fileBytes, bool dbaseOn) {
    WriteFileBytes("CALLS.DAT", fileBytes);
    app.switches.dbaseOn = dbaseOn;
    LoadCallDatabase(app.db, app.switches.dbaseOn);
  }

  // Copies only the dbCount slots in use. An entry is the call padded to eight characters followed
  // by the district, as in "A       KA".
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (int i = 0; i < db.dbCount; ++i) out.push_back(db.dbEntry[static_cast<size_t>(i)].str());
    return out;
  }
};

TEST_F(CallLookupTest, LookUpShowsTheDistrictOnRedAndFillsTheNewLine) {
  LoadWith("AB1CD   AD\r\n", true);
  // What the duplicate check left in the check area is written over, not cleared.
  console::Console& c = app.console;
  console::SetWindow(c, 1, 19, 61, 25);
  console::SetBackground(c, console::kBlue);
  console::SetTextColour(c, console::kWhite);
  console::WriteText(c, "DUPLIST");
  screens::UseLogWindow(c);

  LookUpCall(app, "AB1CD");
  EXPECT_TRUE(db.dbFound);
  // "AD " covers the "DUP" of "DUPLIST", so "LIST" stays from column 4 in its old white on blue.
  EXPECT_EQ(RowText(app, 19, 1, 8), "AD LIST ");
  EXPECT_EQ(AttrAt(app, 1, 19), kWhiteOnRed);
  EXPECT_EQ(AttrAt(app, 3, 19), kWhiteOnRed);
  EXPECT_EQ(AttrAt(app, 4, 19), 0x1F);
  EXPECT_EQ(app.log.Current().district, "AD");
  // The log window is current again, white on green.
  EXPECT_EQ(c.x1, screens::kLogWindowX1);
  EXPECT_EQ(c.y1, screens::kLogWindowY1);
  EXPECT_EQ(c.x2, screens::kLogWindowX2);
  EXPECT_EQ(c.y2, screens::kLogWindowY2);
  EXPECT_EQ(c.attr, 0x2F);

  // AB1C is looked up as "AB1C    ", which does not occur in the entry.
  app.log.Current().district.clear();
  LookUpCall(app, "AB1C");
  EXPECT_FALSE(db.dbFound);
  EXPECT_EQ(app.log.Current().district, "");
}

// Each case starts from district "XX", so a district left alone, emptied or replaced can be told
// apart.
TEST_F(CallLookupTest, LookUpRules) {
  struct Case {
    const char* name;
    const char* file;
    const char* call;
    int currentIndex;  // nextIndex is 5
    uint8_t lastExit;
    bool found;
    const char* listed;
    const char* district;  // the current line's district afterwards (it starts as "XX")
  } cases[] = {
      {"two entries: both shown, the second wins", "OH1AA   KA\r\nOH1AA   KB\r\n", "OH1AA", 5,
       console::kExitAccept, true, "KA KB ", "KB"},
      {"long call by its first 8", "OH2ABCDEKC\r\n", "OH2ABCDEFGH", 5, console::kExitAccept, true,
       "KC ", "KC"},
      {"band or period key empties the district", "OH1AA   KA\r\n", "OH1AA", 5,
       console::kExitCheckAgain, true, "KA ", ""},
      {"an old line keeps its district", "OH1AA   KA\r\n", "OH1AA", 3, console::kExitAccept, true,
       "KA ", "XX"},
      {"no match leaves it", "OH1AA   KA\r\n", "OH1AB", 5, console::kExitAccept, false, "", "XX"},
      {"six district characters are shown", "OH1AA   ABCDEF\r\n", "OH1AA", 5, console::kExitAccept,
       true, "ABCDEF ", "AB"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    LoadWith(k.file, true);
    // The dots show where the list ends: "KA KB " fills columns 1 to 6, so column 7 must still
    // hold a dot. Without a match even column 1 keeps its dot.
    for (int row = 19; row <= 25; ++row)
      for (int col = 1; col <= 61; ++col) console::CellAt(app.console, col, row) = {'.', 0x1F};
    app.log.nextIndex = 5;
    app.log.currentIndex = static_cast<uint16_t>(k.currentIndex);
    app.log.Current().district.assign("XX");
    app.view.lastExit = k.lastExit;
    LookUpCall(app, k.call);
    EXPECT_EQ(db.dbFound, k.found);
    std::string listed = k.listed;
    EXPECT_EQ(RowText(app, 19, 1, static_cast<int>(listed.size()) + 1), listed + ".");
    // The line takes less than the screen shows: "ABCDEF" is listed whole, but the district
    // becomes "AB".
    EXPECT_EQ(app.log.Current().district, k.district);
  }
}

TEST_F(CallLookupTest, FullDatabaseRefusesLearningAndTellsTheOperatorOnce) {
  db.dbCapacity = 3;
  LoadWith("A       KA\r\nB       KB\r\n", true);
  console::Console& c = app.console;
  console::MoveCursor(c, 14, 4);
  console::WindowState before = console::SaveWindowState(c);

  // Two entries are loaded and the capacity is 3, so this one takes the last slot and is not
  // refused.
  LearnCall(app, "C", "KC");
  EXPECT_EQ(db.dbCount, 3);
  EXPECT_EQ(RowText(app, 19, 14, 33), std::string(20, ' '));  // no notice yet

  // The first refusal: the count stays at 3, the entries are unchanged and the notice appears.
  LearnCall(app, "D", "KD");
  EXPECT_EQ(db.dbCount, 3);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A       KA", "B       KB", "C       KC"}));
  EXPECT_EQ(RowText(app, 19, 14, 33), " CALL DATABASE FULL ");
  EXPECT_EQ(AttrAt(app, 14, 19), kWhiteOnMagenta);
  EXPECT_EQ(AttrAt(app, 33, 19), kWhiteOnMagenta);
  // The notice is 20 characters wide, columns 14 to 33, and its colour must not run past them.
  EXPECT_NE(AttrAt(app, 34, 19), kWhiteOnMagenta);
  // The entry cycle carries on from where it was.
  EXPECT_EQ(console::SaveWindowState(c), before);

  // Once: a later refusal does not draw the notice again.
  for (int col = 14; col <= 33; ++col) console::CellAt(c, col, 19) = {'.', 0x1F};
  LearnCall(app, "E", "KE");
  EXPECT_EQ(RowText(app, 19, 14, 33), std::string(20, '.'));
}

// With capacity 0 the very first learn is refused, and the notice must appear although nothing was
// ever stored.
TEST_F(CallLookupTest, NoSlotsAtAllMeansFullNotSilentlyDropped) {
  db.dbCapacity = 0;
  LoadWith("", true);
  LearnCall(app, "C", "KC");
  EXPECT_EQ(db.dbCount, 0);
  EXPECT_EQ(RowText(app, 19, 14, 33), " CALL DATABASE FULL ");
}

TEST_F(CallLookupTest, SearchDoesNothingWithDbaseOff) {
  LoadWith("C1      KB\r\n", false);
  platform::ScreenCells before = app.console.cells;
  t.terminal.Type("KB\r");
  SearchCallDatabase(app);
  EXPECT_EQ(app.console.cells, before);
  // All three keys, K, B and Enter, are still queued, so the search returned before reading input.
  EXPECT_EQ(t.terminal.KeysLeft(), 3u);
}
}  // namespace
}  // namespace kal::control
