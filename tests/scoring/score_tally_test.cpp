#include "scoring/score_tally.h"

#include <random>
#include <vector>

#include "console/console.h"
#include "core/qso_record.h"
#include "platform/concat.h"
#include "scoring/scoring_fixture.h"

namespace kal::test {
namespace {

using scoring::CheckMultiplier;
using scoring::Rescore;

constexpr std::string_view kInvalid = "\xFE\xFE";

TEST(ScoreTally, TotalsAndTheFullProduct) {
  scoring::ScoreTally t;
  t.qsoCount = {0, 300, 2, 1};
  t.periodPoints = {0, 200, 200, 200};
  t.multCount = {{{0, 0, 0}, {0, 50, 20}, {0, 20, 10}, {0, 5, 5}}};
  EXPECT_EQ(scoring::TotalQsos(t), 303);
  EXPECT_EQ(scoring::TotalPoints(t), 600);
  EXPECT_EQ(scoring::TotalMultipliers(t), 110);
  EXPECT_EQ(scoring::Score(t), 66000u);

  t.periodPoints = {0, 2000, 2000, 2000};
  t.multCount = {{{0, 0, 0}, {0, 100, 100}, {0, 100, 100}, {0, 100, 100}}};
  EXPECT_EQ(scoring::Score(t), 3'600'000u);
}

class Multipliers : public ScoringTest {
 protected:
  void SetUp() override {
    ScoringTest::SetUp();
    app.header.ownDistrict.assign("KB");
  }
  // Stores a contact and checks it the way a completed new line does.
  bool StoreAndCheck(const Contact& c) {
    int slot = Store(c);
    app.log.currentIndex = static_cast<uint16_t>(slot);
    return CheckMultiplier(app, slot);
  }
  std::vector<std::string> List(int period, int band) {
    std::vector<std::string> codes;
    for (const auto& code : app.worked.list[period][band]) {
      if (code.empty()) break;
      codes.push_back(code.str());
    }
    return codes;
  }
};

TEST_F(Multipliers, NewPerPeriodAndBandButNeverOwnEmptyOrInvalid) {
  struct Step {
    Contact contact;
    bool isNew;
  } steps[] = {
      {{"A1", "80", 1, "AD"}, true},
      {{"A2", "80", 1, "AD"}, false},  // already worked there
      {{"A3", "40", 1, "AD"}, true},   // other band
      {{"A4", "80", 2, "AD"}, true},   // other period
      {{"A5", "80", 1, "KB"}, false},  // own district
      {{"A6", "80", 1, ""}, false},    // no district
      {{"A7", "80", 1, kInvalid.data(), 0}, false},
      {{"A8", "160", 1, "MS", 0}, true},  // a duplicate still opens it; "160" is band 2
      {{"A9", "80", 1, "MS"}, true},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(StoreAndCheck(s.contact), s.isNew) << s.contact.call;
    const auto& r = app.log.Slot(app.log.currentIndex);
    EXPECT_EQ(r.multiplier.str(), s.isNew ? s.contact.district : "") << s.contact.call;
  }
  EXPECT_EQ(List(1, 1), (std::vector<std::string>{"AD", "MS"}));
  EXPECT_EQ(List(1, 2), (std::vector<std::string>{"AD", "MS"}));
  EXPECT_EQ(List(2, 1), (std::vector<std::string>{"AD"}));
  EXPECT_EQ(app.tally.multCount[1][1], 2);
  EXPECT_EQ(app.tally.multCount[1][2], 2);
  EXPECT_EQ(app.tally.multCount[2][1], 1);
  EXPECT_EQ(scoring::TotalMultipliers(app.tally), 5);
}

TEST_F(Multipliers, LongOwnDistrictNeverMatches) {
  app.header.ownDistrict.assign("KBX");
  EXPECT_TRUE(StoreAndCheck({"A1", "80", 1, "KB"}));
}

TEST_F(Multipliers, StoredPeriodOutsideOneToThreeCountsNowhere) {
  Store({"A1", "80", 1, "AD"});
  Store({"A2", "80", 0, "KC"});
  Store({"A3", "40", 3, "MS"});
  app.log.Slot(3).period = 250;
  for (int slot = 1; slot <= 3; ++slot) CheckMultiplier(app, slot);
  EXPECT_EQ(scoring::TotalMultipliers(app.tally), 1);
  EXPECT_TRUE(app.log.Slot(2).multiplier.empty());
  EXPECT_TRUE(app.log.Slot(3).multiplier.empty());
  EXPECT_TRUE(app.worked.list[0][1][0].empty());

  Rescore(app, 3);
  EXPECT_EQ(app.tally.periodPoints, (std::array<uint16_t, 4>{0, 2, 0, 0}));
  EXPECT_EQ(scoring::TotalMultipliers(app.tally), 1);
}

TEST_F(Multipliers, FullListTakesNoHundredAndFirstCode) {
  auto& list = app.worked.list[1][1];
  for (int i = 0; i < scoring::kWorkedSlots; ++i) {
    list[i].assign(std::string{char('A' + i / 26), char('A' + i % 26)});
  }
  app.tally.multCount[1][1] = scoring::kWorkedSlots;
  EXPECT_FALSE(StoreAndCheck({"A1", "80", 1, "ZZ"}));
  EXPECT_FALSE(StoreAndCheck({"A2", "80", 1, "AB"}));
  EXPECT_EQ(app.tally.multCount[1][1], scoring::kWorkedSlots);
  EXPECT_EQ(list[scoring::kWorkedSlots - 1].str(), "DV");
  EXPECT_TRUE(app.log.Slot(1).multiplier.empty());
}

TEST_F(Multipliers, CodeIsShownInTheMulColumnOnlyForTheCurrentLine) {
  Store({"A1", "80", 1, "AD"});
  Fill(2, {"A2", "80", 1, "MS"});
  app.log.currentIndex = 2;
  app.run.currentRow = 4;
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

TEST_F(Multipliers, RescoreRebuildsFromTheStoredContactsInLogOrder) {
  Store({"A1", "80", 1, "AD"});
  Store({"A2", "80", 1, "MS"});
  Store({"A3", "80", 1, "AD"});
  Store({"A4", "40", 2, "AD"});
  Fill(app.log.nextIndex, {"A5", "80", 3, "KC"});  // the entry line is not stored yet
  app.tally.qsoCount = {0, 3, 1, 0};
  app.tally.periodPoints = {0, 99, 99, 99};
  for (int slot = 1; slot <= 4; ++slot) CheckMultiplier(app, slot);

  // Contact 1 is marked invalid while browsing at the top of the window.
  console::SetWindow(app.console, 2, 7, 60, 17);
  app.log.currentIndex = 1;
  app.run.currentRow = 1;
  for (int row = 1; row <= 4; ++row) {
    console::MoveCursor(app.console, 52, row);
    console::WriteText(app.console, app.log.Slot(row).multiplier.view());
  }
  app.log.Slot(1).district.assign(kInvalid);
  app.log.Slot(1).points = 0;
  app.run.lastDupe = false;
  Rescore(app, 1);

  EXPECT_EQ(List(1, 1), (std::vector<std::string>{"MS", "AD"}));
  EXPECT_EQ(List(2, 2), (std::vector<std::string>{"AD"}));
  EXPECT_TRUE(List(3, 1).empty());
  EXPECT_TRUE(app.log.Slot(1).multiplier.empty());
  EXPECT_EQ(app.log.Slot(3).multiplier.str(), "AD");
  EXPECT_EQ(app.tally.periodPoints, (std::array<uint16_t, 4>{0, 4, 2, 0}));
  EXPECT_EQ(app.tally.multCount[1][1], 2);
  EXPECT_EQ(app.tally.multCount[2][2], 1);
  EXPECT_EQ(app.tally.multCount[3][1], 0);
  EXPECT_EQ(app.tally.qsoCount, (std::array<uint16_t, 4>{0, 3, 1, 0}));
  // The MUL column follows the marks of the lines on screen.
  EXPECT_EQ(RowText(app, 7, 53, 54), "  ");
  EXPECT_EQ(RowText(app, 8, 53, 54), "MS");
  EXPECT_EQ(RowText(app, 9, 53, 54), "AD");
  EXPECT_EQ(RowText(app, 10, 53, 54), "AD");
  EXPECT_EQ(app.console.attr, 0x2F);
  EXPECT_EQ(app.console.y1, 7);
}

TEST_F(Multipliers, RescoreOfAnEditedDuplicateTakesItsPoints) {
  Store({"A1", "80", 1, "AD"});
  Store({"A1", "80", 1, "MS"});
  app.log.currentIndex = 2;
  app.run.lastDupe = true;
  Rescore(app, 2);
  EXPECT_EQ(app.log.Slot(2).points, 0);
  EXPECT_EQ(app.tally.periodPoints[1], 2);
  EXPECT_EQ(app.log.Slot(2).multiplier.str(), "MS");  // a duplicate still opens a multiplier
}

TEST_F(Multipliers, MoreThanTwoHundredFiftyFiveContactsInAPeriod) {
  app.log.capacity = 400;
  app.log.records.assign(400, core::QsoRecord{});
  for (int i = 0; i < 300; ++i) Store({platform::Concat("A", std::to_string(i)), "80", 2, ""});
  Rescore(app, 300);
  EXPECT_EQ(app.tally.periodPoints[2], 600);
  EXPECT_EQ(scoring::TotalPoints(app.tally), 600);
}

// The count of a whole log gives what checking its contacts one by one gives, whatever the
// codes: two letters or one, empty, the mark, the own district, more codes than a list holds,
// a period outside 1..3; and it clears the marks of contacts that open no multiplier.
TEST(CountContacts, AgreesWithCheckingTheContactsOneByOne) {
  std::mt19937 random(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  std::vector<core::QsoRecord> log(1500);
  for (core::QsoRecord& r : log) {
    const int kind = pick(20);
    if (kind == 0) {
      r.district.assign(kInvalid);
    } else if (kind == 1) {
      r.district.assign("KB");  // the own district
    } else if (kind == 2) {
      r.district.clear();
    } else if (kind == 3) {
      r.district.assign(std::string(1, static_cast<char>('A' + pick(3))));
    } else {
      // 130 codes: more than one list holds.
      const int code = pick(130);
      r.district.assign(
          std::string{static_cast<char>('A' + code / 26), static_cast<char>('A' + code % 26)});
    }
    // Most on 80 m in period 1, so that this list fills.
    r.band.assign(pick(4) == 0 ? "40" : "80");
    r.period = static_cast<uint8_t>(pick(10) == 0 ? 0 : pick(2) == 0 ? 1 : 1 + pick(3));
    r.points = static_cast<uint8_t>(pick(3) == 0 ? 0 : 2);
    r.multiplier.assign("ZZ");  // a stale mark
  }

  std::vector<core::QsoRecord> counted = log;
  scoring::ScoreTally tally;
  scoring::WorkedDistricts worked;
  scoring::CountContacts(counted, "KB", tally, worked);

  scoring::ScoreTally expectedTally;
  scoring::WorkedDistricts expectedWorked;
  for (core::QsoRecord& r : log) {
    r.multiplier.clear();
    scoring::OpensMultiplier(r, "KB", expectedTally, expectedWorked);
    if (scoring::IsContestPeriod(r.period)) {
      expectedTally.periodPoints[r.period] += r.points;
      ++expectedTally.qsoCount[r.period];
    }
  }
  EXPECT_EQ(tally, expectedTally);
  EXPECT_EQ(tally.multCount[1][1], scoring::kWorkedSlots);  // the list was filled
  for (int p = 1; p <= 3; ++p) {
    for (int b = 1; b <= 2; ++b) {
      for (int j = 0; j < scoring::kWorkedSlots; ++j) {
        EXPECT_EQ(worked.list[p][b][j].str(), expectedWorked.list[p][b][j].str());
      }
    }
  }
  for (std::size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(counted[i].multiplier.str(), log[i].multiplier.str()) << i;
  }

  // Counting again into the same lists gives the same.
  scoring::CountContacts(counted, "KB", tally, worked);
  EXPECT_EQ(tally, expectedTally);
}

}  // namespace
}  // namespace kal::test
