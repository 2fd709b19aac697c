#include "scoring/duplicate_check.h"

#include "console/console.h"
#include "core/qso_record.h"
#include "scoring/scoring_fixture.h"

namespace kal::test {
namespace {

using scoring::CheckDuplicate;
using scoring::NormaliseCall;

constexpr uint8_t kWhiteOnBlue = 0x1F, kRedOnBlue = 0x1C, kWhiteOnGreen = 0x2F, kRedOnGreen = 0x2C;

TEST(NormaliseCall, PrefixesCloseUpSuffixesGo) {
  struct Case {
    std::string_view call, expected;
  } cases[] = {
      {"AB1CD/P", "AB1CD"},
      {"AB1CD/P/M", "AB1CD"},
      {"CD/AB1CD", "CDAB1CD"},
      {"CD/AB1CD/P", "CDAB1CD"},
      {"AB1/P", "AB1P"},  // "/" in position 4 is removed alone
      {"/P", "/P"},       // a leading "/" stays
      {"/AB1CD/P", "/AB1CD"},
      {"A/B1CD", "AB1CD"},
      {"AB/1CD", "AB1CD"},
      {"AB1/CD", "AB1CD"},
      {"AB1C/D", "AB1C"},  // position 5 cuts the rest
      {"A//B", "AB"},
      {"AB1CDEFGHIJKLM", "AB1CDEFGHIJKLM"},   // 14 characters, unchanged
      {"AB1CDEFGHIJKLMN", "AB1CDEFGHIJKLM"},  // only the first 14 count
      {"ABCDEFGHIJKLM/P", "ABCDEFGHIJKLM"},   // the cut leaves "/" last, which then goes
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(NormaliseCall(c.call), c.expected) << c.call;
}

class DuplicateCheck : public ScoringTest {};

TEST_F(DuplicateCheck, SameStationBandAndPeriodOnlyAmongEarlierContacts) {
  struct Case {
    const char* name;
    std::vector<Contact> earlier;
    Contact entry;
    bool dupe;
  } cases[] = {
      {"portable suffix", {{"AB1CD"}}, {"AB1CD/P"}, true},
      {"other band", {{"AB1CD"}}, {"AB1CD", "40"}, false},
      {"other period", {{"AB1CD"}}, {"AB1CD", "80", 2}, false},
      {"prefix makes another station", {{"AB1CD"}}, {"CD/AB1CD"}, false},
      {"prefix closes up", {{"CD/AB1CD"}}, {"CDAB1CD"}, true},
      {"earlier invalid contact counts", {{"AB1CD", "80", 1, "\xFE\xFE", 0}}, {"AB1CD"}, true},
      {"earlier duplicate counts", {{"AB1CD"}, {"AB1CD", "80", 1, "AD", 0}}, {"AB1CD"}, true},
      {"first contact of the log", {}, {"AB1CD"}, false},
  };
  for (const auto& c : cases) {
    SetUp();
    for (const auto& e : c.earlier) Store(e);
    Fill(app.log.nextIndex, c.entry);
    app.run.lastDupe = !c.dupe;
    EXPECT_EQ(CheckDuplicate(app, c.entry.call, c.entry.band, c.entry.period), c.dupe) << c.name;
    EXPECT_EQ(app.run.lastDupe, !c.dupe) << c.name << ": the caller stores the result";
  }
}

TEST_F(DuplicateCheck, EditedOldContactIgnoresLaterContacts) {
  Store({"AB1CD"});
  Store({"XY9Z"});
  Store({"AB1CD"});
  app.log.currentIndex = 1;
  EXPECT_FALSE(CheckDuplicate(app, "AB1CD", "80", 1));
  app.log.currentIndex = 3;
  EXPECT_TRUE(CheckDuplicate(app, "AB1CD", "80", 1));
}

TEST_F(DuplicateCheck, ListsWhiteUntilTheFirstDuplicateThenOnlyDuplicates) {
  Store({"AB1CD", "40", 1});
  Store({"XY9Z"});
  Store({"AB1CD/M", "80", 1, "KB", 0});
  Store({"AB1CD", "40", 2});
  Store({"AB1CD", "80", 1, "KB", 0});
  Fill(app.log.nextIndex, {"AB1CD/P"});
  app.run.currentRow = 6;

  EXPECT_TRUE(CheckDuplicate(app, "AB1CD/P", "80", 1));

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
  EXPECT_NE(CharAt(app, 28, 12), 219);

  const console::Console& w = app.console;
  EXPECT_EQ((std::array{w.x1, w.y1, w.x2, w.y2}), (std::array<uint8_t, 4>{2, 7, 60, 17}));
  EXPECT_EQ(w.attr, kWhiteOnGreen);
}

TEST_F(DuplicateCheck, NoDuplicateListsEveryEarlierContactWhiteAndLeavesEntryLine) {
  Store({"AB1CD", "40", 1});
  Store({"AB1CD", "80", 2});
  Fill(app.log.nextIndex, {"AB1CD"});
  app.run.currentRow = 3;

  EXPECT_FALSE(CheckDuplicate(app, "AB1CD", "80", 1));
  EXPECT_EQ(RowText(app, 19, 1, 6), "    1 ");
  EXPECT_EQ(RowText(app, 20, 1, 6), "    2 ");
  for (int col = 1; col <= 61; ++col) {
    EXPECT_EQ(AttrAt(app, col, 19), kWhiteOnBlue) << col;
    EXPECT_EQ(AttrAt(app, col, 20), kWhiteOnBlue) << col;
  }
  EXPECT_EQ(RowText(app, 9, 15, 28), std::string(14, ' '));
  EXPECT_EQ(AttrAt(app, 15, 9) & 0x0F, console::kWhite);
}

TEST_F(DuplicateCheck, BlocksFillThirteenCellsAfterTheCall) {
  struct Case {
    std::string call;
    int blocks;
  } cases[] = {{"AB1CDE", 7}, {"AB1CDEFGHIJK", 1}, {"AB1CDEFGHIJKL", 0}, {"AB1CDEFGHIJKLM", 0}};
  for (const auto& c : cases) {
    SetUp();
    Store({c.call});
    Fill(app.log.nextIndex, {c.call});
    app.run.currentRow = 2;
    ASSERT_TRUE(CheckDuplicate(app, c.call, "80", 1)) << c.call;
    const int firstBlock = 15 + static_cast<int>(c.call.size());
    EXPECT_EQ(RowText(app, 8, 15, firstBlock - 1), c.call);
    int blocks = 0;
    for (int col = firstBlock; col <= 29; ++col) blocks += CharAt(app, col, 8) == 219;
    EXPECT_EQ(blocks, c.blocks) << c.call;
    EXPECT_EQ(CharAt(app, 28, 8), c.call.size() == 14 ? 'M' : ' ') << c.call;
  }
}

TEST_F(DuplicateCheck, EightListedContactsLeaveTheLastSixVisible) {
  for (int i = 0; i < 8; ++i) Store({"AB1CD", "40", 3, "AD", 0});
  Fill(app.log.nextIndex, {"AB1CD", "40", 3});
  EXPECT_TRUE(CheckDuplicate(app, "AB1CD", "40", 3));
  for (int row = 19; row <= 24; ++row) {
    EXPECT_EQ(RowText(app, row, 1, 5), "    " + std::to_string(row - 16)) << row;
    EXPECT_EQ(AttrAt(app, 1, row), kRedOnBlue) << row;
  }
  EXPECT_EQ(RowText(app, 25, 1, 61), std::string(61, ' '));
}

TEST_F(DuplicateCheck, StartUpCallClearsTheAreaAndMarksNothing) {
  Store({"AB1CD", "80", 1});
  Store({"", "80", 1});
  Fill(app.log.nextIndex, {""});
  console::SetWindow(app.console, 1, 19, 61, 25);
  console::WriteText(app.console, std::string(61 * 6, 'X'));
  console::SetWindow(app.console, 2, 7, 60, 17);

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

}  // namespace
}  // namespace kal::test
