/*
 * Tests how a call is reduced to the form used for comparison, and how a contact is judged against
 * the earlier ones in the log. The reduction is tried on plain strings. The log tests store
 * contacts through the fixture, set the current slot where it matters and then ask CheckDuplicate,
 * whose one result holds both the verdict and the list of contacts to show.
 */
#include "scoring/duplicate_check.h"

#include "core/qso_record.h"
#include "scoring/scoring_fixture.h"

namespace kal::test {
namespace {

using scoring::NormaliseCall;

// Positions count from 1: a slash at 2 to 4 is dropped and the text closes up, one from 5 on ends
// the call there. CD/AB1CD/P shows both: the slash at 3 goes, the later one takes the P with it.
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

class DuplicateCheck : public ScoringModelTest {
 protected:
  bool IsDuplicate(std::string_view call, std::string_view band, int period) {
    return scoring::CheckDuplicate(rec.log, call, band, period).duplicate;
  }
  // The slots listed, a duplicate as its negative.
  std::vector<int> Listed(std::string_view call, std::string_view band, int period) {
    std::vector<int> slots;
    for (const scoring::ListedContact& c :
         scoring::CheckDuplicate(rec.log, call, band, period).listed) {
      // Slots are numbered from 1, so the sign can tell a duplicate in every slot.
      slots.push_back(c.duplicate ? -c.slot : c.slot);
    }
    return slots;
  }
};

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
    // Each row needs an empty log: the last one expects no duplicate of AB1CD, which the rows
    // before it have stored.
    SetUp();
    for (const auto& e : c.earlier) Store(e);
    // The entry itself lies in the log at the next free slot, and must not be found as its own
    // duplicate.
    Fill(rec.log.nextIndex, c.entry);
    EXPECT_EQ(IsDuplicate(c.entry.call, c.entry.band, c.entry.period), c.dupe) << c.name;
  }
}

// Only slots below currentIndex count: from slot 1 the same call in slot 3 is not seen, from slot
// 3 the one in slot 1 is.
TEST_F(DuplicateCheck, EditedOldContactIgnoresLaterContacts) {
  Store({"AB1CD"});
  Store({"XY9Z"});
  Store({"AB1CD"});
  rec.log.currentIndex = 1;
  EXPECT_FALSE(IsDuplicate("AB1CD", "80", 1));
  rec.log.currentIndex = 3;
  EXPECT_TRUE(IsDuplicate("AB1CD", "80", 1));
}

TEST_F(DuplicateCheck, ListsEveryContactUntilTheFirstDuplicateThenOnlyDuplicates) {
  Store({"AB1CD", "40", 1});
  Store({"XY9Z"});
  Store({"AB1CD/M", "80", 1, "KB", 0});
  Store({"AB1CD", "40", 2});
  Store({"AB1CD", "80", 1, "KB", 0});
  // Slot 1 differs in band but comes before the first duplicate, so it is listed; slot 4 comes
  // after slot 3 and is dropped.
  EXPECT_EQ(Listed("AB1CD/P", "80", 1), (std::vector<int>{1, -3, -5}));
  EXPECT_EQ(Listed("AB1CD", "80", 2), (std::vector<int>{1, 3, 4, 5}));
  EXPECT_EQ(Listed("XY9Z", "80", 1), (std::vector<int>{-2}));
  EXPECT_TRUE(Listed("ZZ1ZZ", "80", 1).empty());
  // A duplicate first: nothing but duplicates follows it.
  EXPECT_EQ(Listed("AB1CD", "40", 1), (std::vector<int>{-1}));
}

}  // namespace
}  // namespace kal::test
