#include "core/call_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/concat.h"
#include "platform/file_ops.h"
#include "screens/main_screen.h"
#include "test_support.h"

namespace kal::core {
namespace {

using platform::ExtendedKey;
using test::AttrAt;
using test::CharAt;
using test::ReadFileBytes;
using test::RowText;
using test::WriteFileBytes;

constexpr uint8_t kWhiteOnRed = 0x4F;
constexpr uint8_t kWhiteOnMagenta = 0x5F;

class CallDatabaseTest : public test::InTempDir {
 protected:
  test::TestApp t;
  App& app = t.app;
  CallDatabase& db = app.db;

  void SetUp() override {
    InTempDir::SetUp();
    db.dbCapacity = kMaxDatabaseEntries;
    app.log.capacity = 20;
    app.log.records.assign(20, QsoRecord{});
    app.log.currentIndex = app.log.nextIndex = 1;
    screens::UseLogWindow(app.console);
  }

  void LoadWith(std::string_view fileBytes, bool dbaseOn) {
    WriteFileBytes("CALLS.DAT", fileBytes);
    app.run.dbaseOn = dbaseOn;
    LoadCallDatabase(app);
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (int i = 0; i < db.dbCount; ++i) out.push_back(db.dbEntry[static_cast<size_t>(i)].str());
    return out;
  }

  // n lines "CALLnnnn" + district, CR LF ended.
  static std::string Lines(int first, int count, std::string_view district) {
    std::string s;
    for (int i = first; i < first + count; ++i) {
      std::string call = platform::Concat("C", std::to_string(i));
      call.resize(8, ' ');
      s += call + std::string(district) + "\r\n";
    }
    return s;
  }
};

TEST(DatabaseCapacity, IsFreeBytesDividedBy16AtMost5000) {
  struct Case {
    uint32_t bytes;
    uint16_t slots;
  } cases[] = {{0, 0},        {15, 0},       {16, 1},        {1600, 100},
               {79999, 4999}, {80000, 5000}, {400000, 5000}, {UINT32_MAX, 5000}};
  for (const auto& c : cases) EXPECT_EQ(DatabaseCapacityFor(c.bytes), c.slots) << c.bytes;
}

TEST_F(CallDatabaseTest, LoadKeepsFourteenCharactersOfEachLineWithEitherLineEnd) {
  LoadWith("AB1CD   AD\r\nOH2XYZ  KB\nLONGCALL123456789\r\nLAST    ZZ", true);
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"AB1CD   AD", "OH2XYZ  KB", "LONGCALL123456", "LAST    ZZ"}));
  EXPECT_EQ(db.dbEntry.size(), kMaxDatabaseEntries);  // all slots reserved
  EXPECT_TRUE(db.unreadTail.empty());
}

TEST_F(CallDatabaseTest, WithDbaseOffLinesAreOnlyCountedUpTo5000) {
  LoadWith("A       KB\r\nB       KB\r\n\r\nD       KA", false);
  EXPECT_EQ(db.dbCount, 4);
  EXPECT_TRUE(db.dbEntry.empty());

  LoadWith(Lines(1, 5003, "KB"), false);
  EXPECT_EQ(db.dbCount, 5000);
}

TEST_F(CallDatabaseTest, MissingFileIsCreatedEmptyAndTheCountStaysWhenOff) {
  db.dbCount = 7;
  app.run.dbaseOn = false;
  LoadCallDatabase(app);
  EXPECT_TRUE(std::filesystem::exists("CALLS.DAT"));
  EXPECT_EQ(ReadFileBytes("CALLS.DAT"), "");
  EXPECT_EQ(db.dbCount, 7);
}

// DBASE on at start-up with no CALLS.DAT: the calls learned must still be kept and saved.
TEST_F(CallDatabaseTest, MissingFileWithDbaseOnStillLearnsAndSaves) {
  app.run.dbaseOn = true;
  LoadCallDatabase(app);
  EXPECT_EQ(db.dbCount, 0);
  LearnCall(app, "OH2XYZ", "KB");
  LookUpCall(app, "OH2XYZ");
  EXPECT_TRUE(db.dbFound);
  SaveCallDatabase(app);
  EXPECT_EQ(ReadFileBytes("CALLS.DAT"), "OH2XYZ  KB\r\n");
}

// The DBASE command switches on without loading when CALLS.DAT was removed while running;
// slots are then provided by the first call learned, and a stale line count is not taken
// for entries (no blank lines in front of the call).
TEST_F(CallDatabaseTest, SwitchedOnWithoutSlotsProvidesThemWhenLearning) {
  LoadWith(Lines(1, 3, "KB"), false);
  ASSERT_EQ(db.dbCount, 3);
  std::filesystem::remove("CALLS.DAT");
  app.run.dbaseOn = true;  // what the DBASE command does when the file is missing
  LookUpCall(app, "C1");   // no slots: nothing found, nothing read
  EXPECT_FALSE(db.dbFound);
  LearnCall(app, "S51A", "AB");
  EXPECT_EQ(Entries(), std::vector<std::string>{"S51A    AB"});
  SaveCallDatabase(app);
  EXPECT_EQ(ReadFileBytes("CALLS.DAT"), "S51A    AB\r\n");
}

TEST_F(CallDatabaseTest, LookUpShowsTheDistrictOnRedAndFillsTheNewLine) {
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

TEST_F(CallDatabaseTest, LookUpRules) {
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
    for (int row = 19; row <= 25; ++row)
      for (int col = 1; col <= 61; ++col) console::CellAt(app.console, col, row) = {'.', 0x1F};
    app.log.nextIndex = 5;
    app.log.currentIndex = static_cast<uint16_t>(k.currentIndex);
    app.log.Current().district.assign("XX");
    app.run.lastExit = k.lastExit;
    LookUpCall(app, k.call);
    EXPECT_EQ(db.dbFound, k.found);
    std::string listed = k.listed;
    EXPECT_EQ(RowText(app, 19, 1, static_cast<int>(listed.size()) + 1), listed + ".");
    EXPECT_EQ(app.log.Current().district, k.district);
  }
}

TEST_F(CallDatabaseTest, LearnedCallIsBlankFilledToEightAndSavedAtomically) {
  LoadWith("AB1CD   AD\r\n", true);
  LearnCall(app, "OH2XYZ", "KB");
  LearnCall(app, "OH2ABCDEFG", "KC");  // cut to 8
  EXPECT_EQ(Entries(), (std::vector<std::string>{"AB1CD   AD", "OH2XYZ  KB", "OH2ABCDEKC"}));
  EXPECT_EQ(db.dbCount, 3);

  // A hard link still names the old file after an atomic replace; an in-place rewrite
  // would change it too.
  ASSERT_EQ(::link("CALLS.DAT", "OLD.DAT"), 0);
  SaveCallDatabase(app);
  EXPECT_EQ(ReadFileBytes("CALLS.DAT"), "AB1CD   AD\r\nOH2XYZ  KB\r\nOH2ABCDEKC\r\n");
  EXPECT_EQ(ReadFileBytes("OLD.DAT"), "AB1CD   AD\r\n");

  // Switched off and on again: the file is read back with the learned calls.
  app.run.dbaseOn = false;
  SaveCallDatabase(app);
  ReleaseCallDatabase(app);
  EXPECT_TRUE(db.dbEntry.empty());
  EXPECT_EQ(db.dbCount, 3);  // "DB SIZE" keeps showing the lines in the file
  app.run.dbaseOn = true;
  LoadCallDatabase(app);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"AB1CD   AD", "OH2XYZ  KB", "OH2ABCDEKC"}));
}

TEST_F(CallDatabaseTest, NothingIsLearnedWithDbaseOff) {
  LoadWith("AB1CD   AD\r\n", false);
  LearnCall(app, "OH2XYZ", "KB");
  EXPECT_EQ(db.dbCount, 1);
  EXPECT_TRUE(db.dbEntry.empty());
}

TEST_F(CallDatabaseTest, SaveWithoutSlotsLeavesTheFileAlone) {
  LoadWith("AB1CD   AD\r\nOH2XYZ  KB\r\n", false);
  SaveCallDatabase(app);
  EXPECT_EQ(ReadFileBytes("CALLS.DAT"), "AB1CD   AD\r\nOH2XYZ  KB\r\n");
}

TEST_F(CallDatabaseTest, FullDatabaseRefusesLearningAndTellsTheOperatorOnce) {
  db.dbCapacity = 3;
  LoadWith("A       KA\r\nB       KB\r\n", true);
  console::Console& c = app.console;
  console::MoveCursor(c, 14, 4);
  console::WindowState before = console::SaveWindowState(c);

  LearnCall(app, "C", "KC");
  EXPECT_EQ(db.dbCount, 3);
  EXPECT_EQ(RowText(app, 19, 14, 33), std::string(20, ' '));  // no notice yet

  LearnCall(app, "D", "KD");
  EXPECT_EQ(db.dbCount, 3);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A       KA", "B       KB", "C       KC"}));
  EXPECT_EQ(RowText(app, 19, 14, 33), " CALL DATABASE FULL ");
  EXPECT_EQ(AttrAt(app, 14, 19), kWhiteOnMagenta);
  EXPECT_EQ(AttrAt(app, 33, 19), kWhiteOnMagenta);
  EXPECT_NE(AttrAt(app, 34, 19), kWhiteOnMagenta);
  // The entry cycle carries on from where it was.
  EXPECT_EQ(console::SaveWindowState(c), before);

  // Once: a later refusal does not draw the notice again.
  for (int col = 14; col <= 33; ++col) console::CellAt(c, col, 19) = {'.', 0x1F};
  LearnCall(app, "E", "KE");
  EXPECT_EQ(RowText(app, 19, 14, 33), std::string(20, '.'));
}

TEST_F(CallDatabaseTest, NoSlotsAtAllMeansFullNotSilentlyDropped) {
  db.dbCapacity = 0;
  LoadWith("", true);
  LearnCall(app, "C", "KC");
  EXPECT_EQ(db.dbCount, 0);
  EXPECT_EQ(RowText(app, 19, 14, 33), " CALL DATABASE FULL ");
}

// Lines beyond the slots are not loaded, but a save writes them back: the file never shrinks.
TEST_F(CallDatabaseTest, LinesBeyondTheCapacityStayInTheFile) {
  struct Case {
    const char* name;
    uint16_t capacity;
    std::string file;
    int loaded;
    std::string saved;
  } cases[] = {
      {"capacity from memory", 3, "A       KA\r\nB       KB\r\nC       KC\r\nD       KD\r\nE\r\n",
       3, "A       KA\r\nB       KB\r\nC       KC\r\nD       KD\r\nE\r\n"},
      {"LF file, no last line end", 2, "A       KA\nB       KB\nC       KC", 2,
       "A       KA\r\nB       KB\r\nC       KC"},
      {"the 5000 limit", 5000, Lines(1, 5002, "KB"), 5000, Lines(1, 5002, "KB")},
      {"no slots", 0, "A       KA\r\n", 0, "A       KA\r\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    db.dbCapacity = k.capacity;
    LoadWith(k.file, true);
    EXPECT_EQ(db.dbCount, k.loaded);
    SaveCallDatabase(app);
    EXPECT_EQ(ReadFileBytes("CALLS.DAT"), k.saved);
  }
}

class SearchDatabaseTest : public CallDatabaseTest {
 protected:
  // 50 entries; the odd ones hold KB.
  void SetUp() override {
    CallDatabaseTest::SetUp();
    std::string file;
    for (int i = 1; i <= 50; ++i) file += Lines(i, 1, i % 2 ? "KB" : "KA");
    for (int i = 1; i <= 50; ++i) file += Lines(100 + i, 1, "KB");
    LoadWith(file, true);
    FillScreen();
  }
  void FillScreen() {
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) console::CellAt(app.console, col, row) = {'#', 0x2F};
    screens::UseLogWindow(app.console);
  }
  // Interior row r of the " FOUND in DBASE " pop-up (screen columns 51-75).
  std::string FoundRow(int r) { return RowText(app, r + 2, 51, 75); }
  static std::string Match(int n, int call, std::string_view district) {
    std::string number = std::to_string(n);
    std::string entry = "C" + std::to_string(call);
    entry.resize(8, ' ');
    return " " + std::string(5 - number.size(), ' ') + number + "  " + entry +
           std::string(district) + std::string(7, ' ');
  }
};

TEST_F(SearchDatabaseTest, ListsMatchesNumberedAndPausesEvery22) {
  t.terminal.Type("kb\r");
  EXPECT_THROW(SearchDatabase(app), platform::ScriptExhausted);
  EXPECT_EQ(CharAt(app, 50, 2), 201);  // the double frame
  EXPECT_NE(RowText(app, 2, 50, 76).find(" FOUND in DBASE "), std::string::npos);
  EXPECT_EQ(FoundRow(1), Match(1, 1, "KB"));
  EXPECT_EQ(FoundRow(22), Match(22, 43, "KB"));
  EXPECT_EQ(app.console.cursorShape, console::kHiddenCursor);
}

TEST_F(SearchDatabaseTest, AKeyAtThePauseScrollsOnAndAnExtendedKeyIsOneKey) {
  // Down at the first pause; the list must stop again at match 44, not run past it.
  t.terminal.Type("KB\r").Press(platform::key::kDown);
  EXPECT_THROW(SearchDatabase(app), platform::ScriptExhausted);
  EXPECT_EQ(FoundRow(1), Match(23, 45, "KB"));
  EXPECT_EQ(FoundRow(3), Match(25, 49, "KB"));
  EXPECT_EQ(FoundRow(4), Match(26, 101, "KB"));
  EXPECT_EQ(FoundRow(22), Match(44, 119, "KB"));
}

TEST_F(SearchDatabaseTest, EscAtAPauseEndsAtOnceAndRestoresTheScreen) {
  platform::ScreenCells before = app.console.cells;
  t.terminal.Type("KB\r").Press(platform::kKeyEsc).Type("X");
  SearchDatabase(app);  // returns without waiting for another key
  EXPECT_EQ(app.console.cells, before);
  EXPECT_TRUE(app.console.popupStack.empty());
  EXPECT_EQ(app.console.attr >> 4, console::kGreen);
  // Keys typed ahead are discarded.
  EXPECT_EQ(t.terminal.KeysLeft(), 0u);
  EXPECT_FALSE(console::KeyWaiting(app.console));
}

TEST_F(SearchDatabaseTest, NothingFoundWaitsForAKey) {
  for (const char* typed : {"ZZ\r", "\r"}) {  // an empty text matches nothing
    SCOPED_TRACE(typed);
    FillScreen();
    t.terminal.Type(typed);
    EXPECT_THROW(SearchDatabase(app), platform::ScriptExhausted);
    EXPECT_EQ(FoundRow(1), "  Nothing found...       ");
    while (!app.console.popupStack.empty()) console::ClosePopup(app.console);
  }
}

TEST_F(SearchDatabaseTest, ShortListWaitsForOneKeyThenCloses) {
  LoadWith("AB1CD   AD\r\nOH2XYZ  KB\r\nS51A    AD\r\n", true);
  t.terminal.Type("ad\r").Type("Q");
  platform::ScreenCells before = app.console.cells;
  SearchDatabase(app);
  EXPECT_EQ(app.console.cells, before);
  EXPECT_EQ(t.terminal.KeysLeft(), 0u);

  t.terminal.Type("ad\r");
  EXPECT_THROW(SearchDatabase(app), platform::ScriptExhausted);
  EXPECT_EQ(FoundRow(1), "     1  AB1CD   AD       ");
  EXPECT_EQ(FoundRow(2), "     2  S51A    AD       ");
  EXPECT_EQ(FoundRow(3), std::string(25, ' '));
}

TEST_F(SearchDatabaseTest, DoesNothingWithDbaseOff) {
  app.run.dbaseOn = false;
  platform::ScreenCells before = app.console.cells;
  t.terminal.Type("KB\r");
  SearchDatabase(app);
  EXPECT_EQ(app.console.cells, before);
  EXPECT_EQ(t.terminal.KeysLeft(), 3u);
}

}  // namespace
}  // namespace kal::core
