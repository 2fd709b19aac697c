/*
 * Drives duplicate checking, multiplier marking, re-scoring and the redraw of changed statistics
 * against an in-memory app, then reads the results back from the log, the tally and the console
 * cells. Each test first puts contacts into log slots and chooses the current slot and window row,
 * because the checks use both to decide what to draw and where. Cells are read in screen
 * coordinates while the log window starts at column 2, row 7, so window column c and row r are
 * read at c + 1 and r + 6. Several tests also compare window bounds, colour or saved window state
 * afterwards, since the routines must leave these as the caller had them.
 */
#include "control/contact_scoring.h"

#include <array>
#include <string>
#include <vector>

#include "console/console.h"
#include "control/app.h"
#include "control/tick_steps.h"
#include "scoring/scoring_fixture.h"

namespace kal::test {
namespace {

using control::CheckDuplicate;
using control::CheckMultiplier;
using control::Rescore;

// Written into a contact's district to take it out of scoring; the contact itself stays in the
// log.
constexpr std::string_view kInvalid = "\xFE\xFE";
// The high four bits are the background and the low four the foreground, so 0x1F and 0x1C differ
// only in text colour. Tests that care about one half shift or mask the other away.
constexpr uint8_t kWhiteOnBlue = 0x1F, kRedOnBlue = 0x1C, kWhiteOnGreen = 0x2F, kRedOnGreen = 0x2C;

class MultiplierColumn : public ScoringTest {
 protected:
  void SetUp() override {
    ScoringTest::SetUp();
    app.header.ownDistrict.assign("KB");
  }
  // Stores a contact and checks it the way a completed new line does.
  bool StoreAndCheck(const Contact& c) {
    int slot = Store(c);
    // The column is drawn only for the current slot, so the slot just stored has to become current
    // before the check.
    app.log.currentIndex = static_cast<uint16_t>(slot);
    return CheckMultiplier(app, slot);
  }
  std::vector<std::string> List(int period, int band) {
    return WorkedList(app.worked, period, band);
  }
};

TEST_F(MultiplierColumn, CodeIsShownInTheMulColumnOnlyForTheCurrentLine) {
  Store({"A1", "80", 1, "AD"});
  Fill(2, {"A2", "80", 1, "MS"});
  app.log.currentIndex = 2;
  // Window row 4 is screen row 10, the only row where the mark may appear.
  app.view.currentRow = 4;
  // Slot 1 does open a multiplier, so the result is true, but it is not the current slot and must
  // draw nothing.
  EXPECT_TRUE(CheckMultiplier(app, 1));  // as the log loader does for an old slot
  EXPECT_TRUE(CheckMultiplier(app, 2));
  EXPECT_EQ(RowText(app, 10, 53, 54), "MS");
  EXPECT_EQ(AttrAt(app, 53, 10), 0x2F);
  for (int row = 7; row <= 17; ++row) {
    if (row != 10) {
      EXPECT_EQ(RowText(app, row, 53, 54), "  ") << row;
    }
  }
}

TEST_F(MultiplierColumn, RescoreRebuildsFromTheStoredContactsInLogOrder) {
  Store({"A1", "80", 1, "AD"});
  Store({"A2", "80", 1, "MS"});
  Store({"A3", "80", 1, "AD"});
  Store({"A4", "40", 2, "AD"});
  Fill(app.log.nextIndex, {"A5", "80", 3, "KC"});  // the entry line is not stored yet
  // The 99s are deliberately wrong totals: they must be replaced by sums over the log, not
  // adjusted by a difference.
  app.tally.qsoCount = {0, 3, 1, 0};
  app.tally.periodPoints = {0, 99, 99, 99};
  // At first contacts 1, 2 and 4 carry the marks AD, MS and AD. Contact 3 has none, as contact 1
  // already opened AD in the same period and band.
  for (int slot = 1; slot <= 4; ++slot) CheckMultiplier(app, slot);

  // Contact 1 is marked invalid while browsing at the top of the window.
  console::SetWindow(app.console, 2, 7, 60, 17);
  app.log.currentIndex = 1;
  app.view.currentRow = 1;
  // With contact 1 on window row 1, slots 1 to 4 match rows 1 to 4, so the column starts out
  // showing the old marks that the re-score must redraw.
  for (int row = 1; row <= 4; ++row) {
    console::MoveCursor(app.console, 52, row);
    console::WriteText(app.console, app.log.Slot(row).multiplier.view());
  }
  app.log.Slot(1).district.assign(kInvalid);
  app.log.Slot(1).points = 0;
  app.view.lastDupe = false;
  Rescore(app, 1);

  // AD now comes after MS because contact 3 opens it once contact 1 no longer counts.
  EXPECT_EQ(List(1, 1), (std::vector<std::string>{"MS", "AD"}));
  EXPECT_EQ(List(2, 2), (std::vector<std::string>{"AD"}));
  // The entry line's KC would show up here if the re-score ran past the last stored contact.
  EXPECT_TRUE(List(3, 1).empty());
  EXPECT_TRUE(app.log.Slot(1).multiplier.empty());
  EXPECT_EQ(app.log.Slot(3).multiplier.str(), "AD");
  // Contacts 2 and 3 give 2 points each in period 1, and contact 4 gives 2 in period 2.
  EXPECT_EQ(app.tally.periodPoints, (std::array<uint16_t, 4>{0, 4, 2, 0}));
  EXPECT_EQ(app.tally.multCount[1][1], 2);
  EXPECT_EQ(app.tally.multCount[2][2], 1);
  EXPECT_EQ(app.tally.multCount[3][1], 0);
  // An invalid contact still counts as a contact: period 1 stays at 3 although only two of them
  // score.
  EXPECT_EQ(app.tally.qsoCount, (std::array<uint16_t, 4>{0, 3, 1, 0}));
  // The MUL column follows the marks of the lines on screen.
  EXPECT_EQ(RowText(app, 7, 53, 54), "  ");
  EXPECT_EQ(RowText(app, 8, 53, 54), "MS");
  EXPECT_EQ(RowText(app, 9, 53, 54), "AD");
  EXPECT_EQ(RowText(app, 10, 53, 54), "AD");
  EXPECT_EQ(app.console.attr, 0x2F);
  EXPECT_EQ(app.console.y1, 7);
}

class DuplicateListing : public ScoringTest {};

TEST_F(DuplicateListing, ListsWhiteUntilTheFirstDuplicateThenOnlyDuplicates) {
  Store({"AB1CD", "40", 1});
  Store({"XY9Z"});
  Store({"AB1CD/M", "80", 1, "KB", 0});
  Store({"AB1CD", "40", 2});
  Store({"AB1CD", "80", 1, "KB", 0});
  Fill(app.log.nextIndex, {"AB1CD/P"});
  app.view.currentRow = 6;

  // A suffix after the slash does not make another station. Contact 1 is on another band and is
  // listed white; contact 3 matches band and period and turns the listing red. Contact 4 matches
  // neither and is dropped because a duplicate was already found; contact 5 is listed.
  EXPECT_TRUE(CheckDuplicate(app, "AB1CD/P", "80", 1));

  // The text takes 48 cells, and 13 blanks complete the 61-cell row.
  EXPECT_EQ(RowText(app, 19, 1, 61),
            "    1 21-12-26  1200 AB1CD 59 59 001 AD 40 2 (1)" + std::string(13, ' '));
  EXPECT_EQ(RowText(app, 20, 1, 50), "    3 21-12-26  1200 AB1CD/M 59 59 001 KB 80 0 (1)");
  EXPECT_EQ(RowText(app, 21, 1, 48), "    5 21-12-26  1200 AB1CD 59 59 001 KB 80 0 (1)");
  EXPECT_EQ(RowText(app, 22, 1, 61), std::string(61, ' '));
  for (int col = 1; col <= 48; ++col) {
    EXPECT_EQ(AttrAt(app, col, 19), kWhiteOnBlue) << col;
    EXPECT_EQ(AttrAt(app, col, 21), kRedOnBlue) << col;
  }
  for (int col = 1; col <= 50; ++col) EXPECT_EQ(AttrAt(app, col, 20), kRedOnBlue) << col;
  for (int col = 1; col <= 61; ++col) EXPECT_EQ(AttrAt(app, col, 25) >> 4, console::kBlue) << col;

  // The entry line (window row 6 is screen row 12) shows the call in light red and blocks
  // up to 13 cells from window column 14 (screen column 15).
  EXPECT_EQ(RowText(app, 12, 15, 27), "AB1CD/P██████");
  for (int col = 15; col <= 27; ++col) EXPECT_EQ(AttrAt(app, col, 12), kRedOnGreen) << col;
  // The call field has 14 cells and the blocks stop at the 13th, so column 28 stays free.
  EXPECT_NE(CharAt(app, 28, 12), 219);

  const console::Console& w = app.console;
  EXPECT_EQ((std::array{w.x1, w.y1, w.x2, w.y2}), (std::array<uint8_t, 4>{2, 7, 60, 17}));
  EXPECT_EQ(w.attr, kWhiteOnGreen);
}

TEST_F(DuplicateListing, NoDuplicateListsEveryEarlierContactWhiteAndLeavesEntryLine) {
  Store({"AB1CD", "40", 1});
  Store({"AB1CD", "80", 2});
  Fill(app.log.nextIndex, {"AB1CD"});
  app.view.currentRow = 3;

  // Contact 1 differs in band and contact 2 in period; a duplicate needs both to match.
  EXPECT_FALSE(CheckDuplicate(app, "AB1CD", "80", 1));
  EXPECT_EQ(RowText(app, 19, 1, 6), "    1 ");
  EXPECT_EQ(RowText(app, 20, 1, 6), "    2 ");
  for (int col = 1; col <= 61; ++col) {
    EXPECT_EQ(AttrAt(app, col, 19), kWhiteOnBlue) << col;
    EXPECT_EQ(AttrAt(app, col, 20), kWhiteOnBlue) << col;
  }
  // Fill sets only the record, so a blank field here proves that the check did not draw the call.
  EXPECT_EQ(RowText(app, 9, 15, 28), std::string(14, ' '));
  EXPECT_EQ(AttrAt(app, 15, 9) & 0x0F, console::kWhite);
}

TEST_F(DuplicateListing, BlocksFillThirteenCellsAfterTheCall) {
  struct Case {
    std::string call;
    int blocks;
  } cases[] = {{"AB1CDE", 7}, {"AB1CDEFGHIJK", 1}, {"AB1CDEFGHIJKL", 0}, {"AB1CDEFGHIJKLM", 0}};
  for (const auto& c : cases) {
    // Starts each case afresh, so that contacts from the case before are not listed or matched.
    SetUp();
    Store({c.call});
    Fill(app.log.nextIndex, {c.call});
    app.view.currentRow = 2;
    ASSERT_TRUE(CheckDuplicate(app, c.call, "80", 1)) << c.call;
    const int firstBlock = 15 + static_cast<int>(c.call.size());
    EXPECT_EQ(RowText(app, 8, 15, firstBlock - 1), c.call);
    int blocks = 0;
    // Counts up to column 29, one past the field, to catch blocks that overrun it. A call of 6
    // leaves 7 blocks and a call of 13 or 14 leaves none.
    for (int col = firstBlock; col <= 29; ++col) blocks += CharAt(app, col, 8) == 219;
    EXPECT_EQ(blocks, c.blocks) << c.call;
    EXPECT_EQ(CharAt(app, 28, 8), c.call.size() == 14 ? 'M' : ' ') << c.call;
  }
}

TEST_F(DuplicateListing, EightListedContactsLeaveTheLastSixVisible) {
  for (int i = 0; i < 8; ++i) Store({"AB1CD", "40", 3, "AD", 0});
  Fill(app.log.nextIndex, {"AB1CD", "40", 3});
  EXPECT_TRUE(CheckDuplicate(app, "AB1CD", "40", 3));
  for (int row = 19; row <= 24; ++row) {
    // Contacts 1 and 2 have scrolled off: row 19 shows contact 3 and row 24 contact 8.
    EXPECT_EQ(RowText(app, row, 1, 5), "    " + std::to_string(row - 16)) << row;
    EXPECT_EQ(AttrAt(app, 1, row), kRedOnBlue) << row;
  }
  EXPECT_EQ(RowText(app, 25, 1, 61), std::string(61, ' '));
}

TEST_F(DuplicateListing, StartUpCallClearsTheAreaAndMarksNothing) {
  Store({"AB1CD", "80", 1});
  Store({"", "80", 1});
  Fill(app.log.nextIndex, {""});
  console::SetWindow(app.console, 1, 19, 61, 25);
  // Old text in six rows of the area, which the check must clear even when it lists a single
  // contact.
  console::WriteText(app.console, std::string(61 * 6, 'X'));
  console::SetWindow(app.console, 2, 7, 60, 17);

  // Contact 2 has the same empty call but is on 80, not 20, so it is listed without being a
  // duplicate.
  EXPECT_FALSE(CheckDuplicate(app, "", "20", 1));
  // Only the contact with an empty call is the same "station"; it is listed in white.
  EXPECT_EQ(RowText(app, 19, 1, 5), "    2");
  EXPECT_EQ(AttrAt(app, 1, 19), kWhiteOnBlue);
  for (int row = 20; row <= 25; ++row) {
    EXPECT_EQ(RowText(app, row, 1, 61), std::string(61, ' ')) << row;
    EXPECT_EQ(AttrAt(app, 30, row) >> 4, console::kBlue) << row;
  }
  for (int col = 15; col <= 28; ++col) EXPECT_NE(CharAt(app, col, 7), 219) << col;
}

// What a step or a tick changed in the statistics is marked and drawn once at its end; from
// the tick only on the main screen itself, the mark waiting meanwhile.
class ChangedStatistics : public ScoringTest {
 protected:
  // The statistics heading stands for the whole drawing: it is absent until the first redraw.
  bool Shown() { return RowText(app, 15, 62, 80) == "  BAND(m)   PERIOD "; }
};

TEST_F(ChangedStatistics, TheTickDrawsTheMarkOnTheMainScreenOnlyAndKeepsTheWindow) {
  // The run's tick: the steps before the statistics (the clock counting worked time) run too.
  control::StartTick(app, control::MainScreenTick());
  // Calls the installed handler directly, so each tick happens exactly when the test wants it.
  auto tick = [&] { app.console.tickHandler(); };
  tick();
  EXPECT_EQ(app.workedTime.ticks, 1);
  EXPECT_FALSE(Shown());  // nothing marked

  app.changed.statistics = true;
  console::OpenPopup(app.console, 20, 5, 40, 10, "", 0x1F, 0x1F);
  tick();
  EXPECT_FALSE(Shown());
  // A tick that cannot draw must keep the mark, or the change would never reach the screen.
  EXPECT_TRUE(app.changed.statistics);
  console::ClosePopup(app.console);
  // The screen saver owns the screen (and worked time stands still).
  app.console.screenTaken = true;
  app.workedTime.running = false;
  tick();
  EXPECT_FALSE(Shown());
  app.console.screenTaken = false;
  app.workedTime.running = true;

  console::MoveCursor(app.console, 5, 3);
  const console::WindowState before = console::SaveWindowState(app.console);
  tick();
  EXPECT_TRUE(Shown());
  EXPECT_FALSE(app.changed.statistics);
  EXPECT_EQ(console::SaveWindowState(app.console), before);
  // Four ticks ran; the one with worked time stopped was not counted.
  EXPECT_EQ(app.workedTime.ticks, 3);  // not while the saver owned the screen
}

TEST_F(ChangedStatistics, TheStepEndDrawsOnlyWhatWasMarked) {
  // With no mark set the call must draw nothing, which shows that the later drawing comes from the
  // mark.
  control::ShowChangedStatistics(app);
  EXPECT_FALSE(Shown());
  app.changed.statistics = true;
  const console::WindowState before = console::SaveWindowState(app.console);
  control::ShowChangedStatistics(app);
  EXPECT_TRUE(Shown());
  EXPECT_FALSE(app.changed.statistics);
  EXPECT_EQ(console::SaveWindowState(app.console), before);
}

}  // namespace
}  // namespace kal::test
