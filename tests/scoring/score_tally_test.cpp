/*
 * Checks the arithmetic of the contest score and the finding of multipliers, which are districts
 * counted once per period and band. The fixture tests store contacts in a small log and hand it to
 * the scoring calls with the own district, the tally and the worked lists; the results come back
 * in the tally, the lists and the records themselves. The two random tests at the end set two ways
 * to one result against each other: adding a contact against recounting the log, and counting a
 * log against checking its contacts singly.
 */
#include "scoring/score_tally.h"

#include <random>
#include <vector>

#include "core/qso_record.h"
#include "platform/common/concat.h"
#include "scoring/scoring_fixture.h"

namespace kal::test {
namespace {

constexpr std::string_view kInvalid = "\xFE\xFE";

TEST(ScoreTally, TotalsAndTheFullProduct) {
  scoring::ScoreTally t;
  t.qsoCount = {0, 300, 2, 1};
  t.periodPoints = {0, 200, 200, 200};
  t.multCount = {{{0, 0, 0}, {0, 50, 20}, {0, 20, 10}, {0, 5, 5}}};
  EXPECT_EQ(scoring::TotalQsos(t), 303);
  EXPECT_EQ(scoring::TotalPoints(t), 600);
  EXPECT_EQ(scoring::TotalMultipliers(t), 110);
  // Points are 3 * 200 = 600 and multipliers 50 + 20 + 20 + 10 + 5 + 5 = 110. Their product,
  // 66000, is just past 65535, so a 16-bit product would show here.
  EXPECT_EQ(scoring::Score(t), 66000u);

  t.periodPoints = {0, 2000, 2000, 2000};
  t.multCount = {{{0, 0, 0}, {0, 100, 100}, {0, 100, 100}, {0, 100, 100}}};
  // 6000 points times 600 multipliers.
  EXPECT_EQ(scoring::Score(t), 3'600'000u);
}

class Multipliers : public ScoringModelTest {
 protected:
  void SetUp() override {
    ScoringModelTest::SetUp();
    // The base SetUp replaces rec as a whole, so the own district has to be assigned after it.
    rec.header.ownDistrict.assign("KB");
  }
  bool CheckMultiplier(int slot) {
    return scoring::CheckMultiplier(rec.log, rec.header.ownDistrict.view(), rec.tally, rec.worked,
                                    slot);
  }
  void Rescore(int slot, bool duplicate) {
    scoring::Rescore(rec.log, rec.header.ownDistrict.view(), rec.tally, rec.worked, duplicate,
                     slot);
  }
  // Stores a contact and checks it the way a completed new line does.
  bool StoreAndCheck(const Contact& c) {
    int slot = Store(c);
    // Store leaves currentIndex on the slot after the contact. It goes back to the stored one,
    // through which the caller also finds the record.
    rec.log.currentIndex = static_cast<uint16_t>(slot);
    return CheckMultiplier(slot);
  }
  std::vector<std::string> List(int period, int band) {
    return WorkedList(rec.worked, period, band);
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
    const auto& r = rec.log.Slot(rec.log.currentIndex);
    // A contact that opens a multiplier carries its district as the mark; for the others the mark
    // stays empty.
    EXPECT_EQ(r.multiplier.str(), s.isNew ? s.contact.district : "") << s.contact.call;
  }
  // AD comes from A1 and MS from A9; on band 2 they come from A3 and A8, and in period 2 AD comes
  // from A4. That makes 2 + 2 + 1 = 5 multipliers.
  EXPECT_EQ(List(1, 1), (std::vector<std::string>{"AD", "MS"}));
  EXPECT_EQ(List(1, 2), (std::vector<std::string>{"AD", "MS"}));
  EXPECT_EQ(List(2, 1), (std::vector<std::string>{"AD"}));
  EXPECT_EQ(rec.tally.multCount[1][1], 2);
  EXPECT_EQ(rec.tally.multCount[1][2], 2);
  EXPECT_EQ(rec.tally.multCount[2][1], 1);
  EXPECT_EQ(scoring::TotalMultipliers(rec.tally), 5);
}

TEST_F(Multipliers, LongOwnDistrictNeverMatches) {
  // The own district is compared whole: were it cut to two letters, KB would pass for the own
  // district and open nothing.
  rec.header.ownDistrict.assign("KBX");
  EXPECT_TRUE(StoreAndCheck({"A1", "80", 1, "KB"}));
}

TEST_F(Multipliers, StoredPeriodOutsideOneToThreeCountsNowhere) {
  Store({"A1", "80", 1, "AD"});
  Store({"A2", "80", 0, "KC"});
  Store({"A3", "40", 3, "MS"});
  // The period arrays have four entries, 0 to 3, so a stored period must be tested before it
  // serves as an index.
  rec.log.Slot(3).period = 250;
  for (int slot = 1; slot <= 3; ++slot) CheckMultiplier(slot);
  EXPECT_EQ(scoring::TotalMultipliers(rec.tally), 1);
  EXPECT_TRUE(rec.log.Slot(2).multiplier.empty());
  EXPECT_TRUE(rec.log.Slot(3).multiplier.empty());
  // The lists do have a place for period 0, and it has to stay empty.
  EXPECT_TRUE(rec.worked.list[0][1][0].empty());

  Rescore(3, false);
  // Each contact has 2 points, but only those of A1 are in a contest period.
  EXPECT_EQ(rec.tally.periodPoints, (std::array<uint16_t, 4>{0, 2, 0, 0}));
  EXPECT_EQ(scoring::TotalMultipliers(rec.tally), 1);
}

TEST_F(Multipliers, FullListTakesNoHundredAndFirstCode) {
  auto& list = rec.worked.list[1][1];
  for (int i = 0; i < scoring::kWorkedSlots; ++i) {
    // Codes run AA, AB and so on; the last, i = 99, gives 99 / 26 = 3 and 99 % 26 = 21, which is
    // DV.
    list[i].assign(std::string{char('A' + i / 26), char('A' + i % 26)});
  }
  // Writing the list by hand passes the tally by, so the count is set to agree with it.
  rec.tally.multCount[1][1] = scoring::kWorkedSlots;
  // ZZ is new but finds no room, while AB already stands at index 1. Both are refused, and neither
  // may overwrite the last code.
  EXPECT_FALSE(StoreAndCheck({"A1", "80", 1, "ZZ"}));
  EXPECT_FALSE(StoreAndCheck({"A2", "80", 1, "AB"}));
  EXPECT_EQ(rec.tally.multCount[1][1], scoring::kWorkedSlots);
  EXPECT_EQ(list[scoring::kWorkedSlots - 1].str(), "DV");
  EXPECT_TRUE(rec.log.Slot(1).multiplier.empty());
}

TEST_F(Multipliers, RescoreOfAnEditedDuplicateTakesItsPoints) {
  Store({"A1", "80", 1, "AD"});
  Store({"A1", "80", 1, "MS"});
  rec.log.currentIndex = 2;
  Rescore(2, true);
  // The flag takes the 2 points off slot 2 only; the period keeps the 2 points of slot 1.
  EXPECT_EQ(rec.log.Slot(2).points, 0);
  EXPECT_EQ(rec.tally.periodPoints[1], 2);
  EXPECT_EQ(rec.log.Slot(2).multiplier.str(), "MS");  // a duplicate still opens a multiplier
}

TEST_F(Multipliers, MoreThanTwoHundredFiftyFiveContactsInAPeriod) {
  rec.log.capacity = 400;
  // The fixture's 20 slots are too few for 300 contacts, so the records grow together with the
  // capacity.
  rec.log.records.assign(400, core::QsoRecord{});
  for (int i = 0; i < 300; ++i) Store({platform::Concat("A", std::to_string(i)), "80", 2, ""});
  Rescore(300, false);
  // 300 contacts of 2 points: the slot number, the number of contacts and the sum are all beyond
  // what 8 bits hold.
  EXPECT_EQ(rec.tally.periodPoints[2], 600);
  EXPECT_EQ(scoring::TotalPoints(rec.tally), 600);
}

TEST_F(Multipliers, RecountTakesTheLineBeingStoredAndTellsWhetherTheTallyChanged) {
  Store({"A1", "80", 1, "AD"});
  // Fill writes slot 2 without moving nextIndex, as while a line is being stored. A plain count
  // therefore stops at slot 1, and slot 2 is included only when it is named.
  Fill(rec.log.nextIndex, {"A2", "80", 1, "MS"});
  EXPECT_EQ(scoring::CountedSlots(rec.log, 0), 1);
  EXPECT_EQ(scoring::CountedSlots(rec.log, rec.log.nextIndex), 2);
  EXPECT_EQ(scoring::CountedSlots(rec.log, 99), 20);  // never beyond the slots
  const std::string_view own = rec.header.ownDistrict.view();
  // The first recount fills an empty tally, the second finds the same again, and the third adds
  // slot 2 with its new district MS.
  EXPECT_TRUE(scoring::RecountLog(rec.log, own, rec.tally, rec.worked));
  EXPECT_FALSE(scoring::RecountLog(rec.log, own, rec.tally, rec.worked));
  EXPECT_TRUE(scoring::RecountLog(rec.log, own, rec.tally, rec.worked, rec.log.nextIndex));
  EXPECT_EQ(rec.tally.multCount[1][1], 2);
  EXPECT_EQ(rec.tally.qsoCount[1], 2);
}

// Storing new lines one after the other, each added to the count, leaves what counting the
// whole log afresh after each leaves: the tally, the lists, every contact's mark and points,
// whatever the codes (the own district, the mark, empty, one letter, more codes than a list
// holds), the period (outside 1..3 too) and the duplicates.
TEST(CountNewContact, AddsWhatARecountOfTheWholeLogWouldFind) {
  std::mt19937 random(11);
  // Gives 0 to n - 1. The fixed seed makes a failing run repeatable.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  core::ContestLog added, recounted;
  // The fixture gets 20 slots from 20 * 90, so this leaves room for all 600 contacts.
  uint32_t memory = 700 * 90;
  core::CreateRecordSlots(added, memory);
  memory = 700 * 90;
  core::CreateRecordSlots(recounted, memory);
  scoring::ScoreTally addedTally, recountedTally;
  scoring::WorkedDistricts addedWorked, recountedWorked;
  for (int n = 0; n < 600; ++n) {
    test::Contact c;
    // Every call is different; whether a contact is a duplicate is decided by the flag drawn
    // below, not by its call.
    c.call = "S5" + std::to_string(n);
    const int kind = pick(16);
    // 150 codes, AA to FT, against the 100 a list holds. KB is not among them, so the own district
    // comes only from kind 1.
    const int code = pick(150);
    c.district = kind == 0   ? std::string(kInvalid)
                 : kind == 1 ? "KB"
                 : kind == 2 ? ""
                 : kind == 3 ? std::string(1, static_cast<char>('A' + pick(3)))
                             : std::string{static_cast<char>('A' + code / 26),
                                           static_cast<char>('A' + code % 26)};
    c.band = pick(5) == 0 ? "40" : "80";
    // About 61 % of the contacts fall in period 1 (11/12 * 2/3), enough for its 80 m list to
    // overflow.
    c.period = pick(12) == 0 ? 0 : pick(2) == 0 ? 1 : 1 + pick(3);
    c.points = 2;
    const bool duplicate = pick(6) == 0;
    const int slot = test::StoreContact(added, c);
    test::StoreContact(recounted, c);
    // StoreContact has already moved on, so nextIndex is set back to the slot: both calls see the
    // log as it is while the line is being stored. It advances again after them.
    added.nextIndex = recounted.nextIndex = static_cast<uint16_t>(slot);
    const bool addChanged =
        scoring::CountNewContact(added, "KB", addedTally, addedWorked, duplicate, slot);
    const bool recountChanged =
        scoring::Rescore(recounted, "KB", recountedTally, recountedWorked, duplicate, slot);
    added.nextIndex = recounted.nextIndex = static_cast<uint16_t>(slot + 1);
    ASSERT_EQ(addChanged, recountChanged) << n;
    ASSERT_EQ(addedTally, recountedTally) << n;
    // Earlier slots are compared too, since a recount rewrites them while adding a contact must
    // leave them right. The first difference ends the test.
    for (int s = 1; s <= slot; ++s) {
      ASSERT_EQ(added.Slot(s).multiplier.str(), recounted.Slot(s).multiplier.str())
          << n << " " << s;
      ASSERT_EQ(added.Slot(s).points, recounted.Slot(s).points) << n << " " << s;
    }
  }
  // Without a full list the comparison would not have covered codes that are turned away.
  EXPECT_EQ(addedTally.multCount[1][1], scoring::kWorkedSlots);  // a list was filled
  for (int p = 1; p <= 3; ++p) {
    for (int b = 1; b <= 2; ++b) {
      EXPECT_EQ(test::WorkedList(addedWorked, p, b), test::WorkedList(recountedWorked, p, b));
    }
  }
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
    // One contact in ten gets period 0, which must count nowhere.
    r.period = static_cast<uint8_t>(pick(10) == 0 ? 0 : pick(2) == 0 ? 1 : 1 + pick(3));
    r.points = static_cast<uint8_t>(pick(3) == 0 ? 0 : 2);
    // ZZ is not among the 130 codes, AA to EZ, so a mark that was not cleared shows up in the
    // comparison below.
    r.multiplier.assign("ZZ");  // a stale mark
  }

  // The count works on a copy, so that log still has the untouched contacts for the reference.
  std::vector<core::QsoRecord> counted = log;
  scoring::ScoreTally tally;
  scoring::WorkedDistricts worked;
  scoring::CountContacts(counted, "KB", tally, worked);

  scoring::ScoreTally expectedTally;
  scoring::WorkedDistricts expectedWorked;
  for (core::QsoRecord& r : log) {
    r.multiplier.clear();
    // Enters a new district in the list and the tally and marks the record; points and contacts
    // are added separately below.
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
      // Every place is compared, so a code left behind after the first empty place would show as
      // well.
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
