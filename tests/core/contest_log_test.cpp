#include "core/contest_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "core/unconfirmed_save.h"
#include "platform/files/file_ops.h"
#include "scoring/score_tally.h"
#include "test_support.h"

namespace kal::core {
namespace {

TEST(ContestLog, CapacityFromFreeMemory) {
  struct Case {
    uint32_t freeBytes;
    // Each slot needs 90 free bytes, rounded down and capped at 1000 slots: 89999 / 90 gives 999,
    // and 89 bytes give none.
    uint16_t capacity;
  } cases[] = {{90000, 1000}, {4000000, 1000}, {89999, 999}, {45000, 500},
               {90, 1},       {89, 0},         {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(LogCapacityFor(c.freeBytes), c.capacity) << c.freeBytes;
}

TEST(ContestLog, SlotsAreNumberedZeroRecordsAndTakeTheirMemory) {
  ContestLog log;
  uint32_t freeMemory = 45000;
  CreateRecordSlots(log, freeMemory);
  ASSERT_EQ(log.capacity, 500);
  ASSERT_EQ(log.records.size(), 500u);
  // Sizing asks for 90 bytes a slot but only the record's 56 are taken, so 45000 becomes 17000 and
  // some memory stays free.
  EXPECT_EQ(freeMemory, 45000u - 500u * 56u);
  EXPECT_EQ(log.currentIndex, 1);
  EXPECT_EQ(log.nextIndex, 1);
  struct Case {
    int slot;
    std::string number;
  } cases[] = {{1, "   1"}, {7, "   7"}, {12, "  12"}, {500, " 500"}};
  for (const auto& c : cases) {
    std::string expected(56, '\0');
    // Texts are stored as a length byte followed by their characters. The number comes first,
    // right-aligned in four places, and the other 51 bytes must be zero.
    expected[0] = 4;
    expected.replace(1, 4, c.number);
    EXPECT_EQ(RecordBytes(log.Slot(c.slot)), expected) << c.slot;
  }
}

TEST(ContestLog, FullMemoryGivesOneThousandSlots) {
  ContestLog log;
  uint32_t freeMemory = 200000;
  CreateRecordSlots(log, freeMemory);
  EXPECT_EQ(log.capacity, 1000);
  EXPECT_EQ(log.Slot(1000).number, "1000");
  EXPECT_EQ(freeMemory, 200000u - 56000u);
}

TEST(ContestLog, LineCompleteAsksForTheDistrictFirst) {
  ContestLog log;
  // 900 bytes make 10 slots, enough for slot 3 used below.
  uint32_t freeMemory = 900;
  CreateRecordSlots(log, freeMemory);
  struct Case {
    const char* numberReceived;
    const char* district;
    // 2 means the district is missing, 1 that only the received number is, and 0 that the line is
    // complete. With both missing the answer is 2. Any district text will do here, even the two
    // \xFE marks.
    int answer;
  } cases[] = {{"", "", 2}, {"001", "", 2}, {"", "AD", 1}, {"001", "AD", 0}, {"7", "\xFE\xFE", 0}};
  for (const auto& c : cases) {
    log.Slot(3).numberReceived.assign(c.numberReceived);
    log.Slot(3).district.assign(c.district);
    EXPECT_EQ(CheckLineComplete(log, 3), c.answer) << c.numberReceived << "/" << c.district;
  }
}

}  // namespace
}  // namespace kal::core

namespace kal::core {
namespace {

std::string Fixture(const char* name) {
  return test::ReadFileBytes(std::string(KALDERON_FIXTURES) + "/" + name);
}

// The log with what loading it sets: the current band and period, and the tallies counted
// from the contacts loaded as start-up counts them.
struct LoadedLog {
  ContestLog log;
  std::string logFileName = "TEST.LOG";
  int currentBand = 1;
  int currentPeriod = 1;
  std::string ownDistrict;
  scoring::ScoreTally tally;
  scoring::WorkedDistricts worked;
};

class LogFileTest : public test::InTempDir {
 protected:
  LoadedLog loaded;

  void SetUp() override {
    InTempDir::SetUp();
    Slots(20);
  }
  void Slots(uint16_t capacity) {
    // The product is the exact memory for this many slots, so tests can choose the capacity
    // directly.
    uint32_t freeMemory = capacity * 90u;
    CreateRecordSlots(loaded.log, freeMemory);
  }
  void Load() {
    LoadLog(loaded.log, loaded.logFileName, loaded.currentBand, loaded.currentPeriod);
    // Counting must follow LoadLog, which sets nextIndex. Only the filled slots are passed; after
    // an empty load nextIndex is 1 and the span is empty.
    scoring::CountContacts(std::span(loaded.log.records).first(loaded.log.nextIndex - 1u),
                           loaded.ownDistrict, loaded.tally, loaded.worked);
  }
  void Rewrite() { RewriteLog(loaded.log, loaded.logFileName); }
  void Save(int slot) { SaveRecordAtSlot(loaded.log, loaded.logFileName, slot); }
  int ErrorOf(const std::function<void()>& operation) { return test::FatalErrorCode(operation); }
};

TEST_F(LogFileTest, LoadReplaysBandPeriodAndTalliesInFileOrder) {
  const std::string three = Fixture("THREE.LOG");
  test::WriteFileBytes("TEST.LOG", three + std::string(30, 'z'));  // a trailing fragment
  Load();
  EXPECT_EQ(loaded.log.currentIndex, 3);
  EXPECT_EQ(loaded.log.nextIndex, 4);
  EXPECT_EQ(loaded.log.recordsNotLoaded, 0u);
  for (int i = 1; i <= 3; ++i) {
    // The comparison ends with the period at offset 52; the last three bytes of each record are
    // not compared.
    EXPECT_EQ(RecordBytes(loaded.log.Slot(i)).substr(0, 53), three.substr((i - 1) * 56, 53)) << i;
  }
  EXPECT_EQ(loaded.log.Slot(4).number, "   4");  // untouched slot
  EXPECT_EQ(loaded.currentBand, 1);              // the last contact's band "80"
  EXPECT_EQ(loaded.currentPeriod, 2);
  // Tallies are indexed by period, and multiplier counts by period and then band, where 1 is 80
  // and 2 is 40.
  EXPECT_EQ(loaded.tally.qsoCount[1], 2);
  EXPECT_EQ(loaded.tally.qsoCount[2], 1);
  EXPECT_EQ(loaded.tally.periodPoints[1], 4);
  EXPECT_EQ(loaded.tally.periodPoints[2], 0);  // the invalid contact counts, with no points
  // Multipliers are replayed per record: AD on 80 and BC on 40 in period 1, none for the
  // invalid contact.
  EXPECT_EQ(loaded.tally.multCount[1][1], 1);
  EXPECT_EQ(loaded.tally.multCount[1][2], 1);
  EXPECT_EQ(loaded.tally.multCount[2][1], 0);
  EXPECT_EQ(loaded.worked.list[1][2][0], "BC");
}

TEST_F(LogFileTest, EmptyFileLoadsAnEmptyLog) {
  test::WriteFileBytes("TEST.LOG", std::string(55, 'x'));  // not even one whole record
  Load();
  EXPECT_EQ(loaded.log.nextIndex, 1);
  // Making the slots set currentIndex to 1; loading nothing moves it to 0, the last contact
  // loaded, while nextIndex stays 1.
  EXPECT_EQ(loaded.log.currentIndex, 0);
  EXPECT_EQ(loaded.currentBand, 1);
  EXPECT_EQ(loaded.currentPeriod, 1);
  EXPECT_EQ(loaded.tally.qsoCount, (std::array<uint16_t, 4>{}));
}

TEST_F(LogFileTest, DamagedRecordsLoadWithinBounds) {
  // Every length byte 255, band "xx", periods 0 and 9: nothing may be read or counted
  // outside the fields and the per-period tallies.
  std::string bad(56, '\xFF');
  // Offset 32 is the length of the band text and 51 holds the points. Points of 2 would show up in
  // the tallies if a contact with a bad period were counted.
  bad[32] = 2;
  bad[33] = 'x';
  bad[34] = 'x';
  bad[51] = 2;
  std::string period0 = bad, period9 = bad;
  period0[52] = 0;
  period9[52] = 9;
  test::WriteFileBytes("TEST.LOG", period0 + period9);
  Load();
  EXPECT_EQ(loaded.log.nextIndex, 3);
  EXPECT_EQ(loaded.currentBand, 2);
  EXPECT_EQ(loaded.currentPeriod, 1);  // never set to a period that does not exist
  // The stored length of 255 is held to the 14 characters the call field has room for.
  EXPECT_EQ(loaded.log.Slot(1).call.view().size(), 14u);
  EXPECT_EQ(loaded.log.Slot(2).period, 9);  // kept as stored
  EXPECT_EQ(loaded.tally.qsoCount, (std::array<uint16_t, 4>{}));
  EXPECT_EQ(loaded.tally.periodPoints, (std::array<uint16_t, 4>{}));
}

// What some file systems leave after a power cut: zero records, or a zero block not even a
// whole number of records long, at the file's end. They once loaded as 73 blank contacts,
// with new contacts after them; now the log ends at its last record that is not all zeros.
// Blank and damaged records before that load as they are and are named.
TEST_F(LogFileTest, ATornTailOfZerosIsNoContactsAndBlankOrDamagedRecordsAreNamed) {
  const std::string three = Fixture("THREE.LOG");
  const std::string zero(kRecordBytes, '\0');
  const std::string ff(kRecordBytes, '\xFF');
  struct Case {
    const char* name;
    std::string bytes;
    int nextIndex;
    std::vector<int> unusable;
  } cases[] = {
      {"4 KB of zeros at the end", three + std::string(4096, '\0'), 4, {}},
      {"one zero record at the end", three + zero, 4, {}},
      {"zeros in the middle and at the end", three + zero + ff + three + zero + zero, 9, {4, 5}},
      {"a file of zeros", std::string(4096, '\0'), 1, {}},
      {"a zero record before a fragment", three + zero + "x", 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Slots(20);
    test::WriteFileBytes("TEST.LOG", c.bytes);
    Load();
    EXPECT_EQ(loaded.log.nextIndex, c.nextIndex);
    EXPECT_EQ(loaded.log.recordsNotLoaded, 0u);
    EXPECT_EQ(UnusableRecords(loaded.log), c.unusable);
    // The next contact goes where the real log ends; the rewrite leaves the tail off.
    loaded.log.Slot(c.nextIndex) = loaded.log.Slot(1);
    loaded.log.Slot(c.nextIndex).call.assign("YU9NEW");
    Save(c.nextIndex);
    EXPECT_EQ(test::ReadFileBytes("TEST.LOG").substr((c.nextIndex - 1) * kRecordBytes, 56),
              RecordBytes(loaded.log.Slot(c.nextIndex)));
    ++loaded.log.nextIndex;
    Rewrite();
    EXPECT_EQ(test::ReadFileBytes("TEST.LOG").size(), c.nextIndex * kRecordBytes);
  }
  // Records beyond the slots are kept by the rewrite, a torn tail behind them is not.
  Slots(2);
  test::WriteFileBytes("TEST.LOG", three + zero + three + std::string(1000, '\0'));
  Load();
  EXPECT_EQ(loaded.log.recordsNotLoaded, 5u);
  Rewrite();
  EXPECT_EQ(test::ReadFileBytes("TEST.LOG"), three + zero + three);
}

TEST_F(LogFileTest, MoreRecordsThanSlotsAreCountedAndKeptByTheRewrite) {
  const std::string three = Fixture("THREE.LOG");
  test::WriteFileBytes("TEST.LOG", three);
  // Remakes the 20 slots from SetUp as two, so the file's third record has no place in memory.
  Slots(2);
  Load();
  EXPECT_EQ(loaded.log.nextIndex, 3);
  EXPECT_EQ(loaded.log.recordsNotLoaded, 1u);
  EXPECT_EQ(loaded.tally.qsoCount[2], 0);  // the third contact is not in memory
  // Marks the first contact invalid in memory only; the file changes at the rewrite.
  loaded.log.Slot(1).district.assign(kInvalidMark);
  loaded.log.Slot(1).points = 0;
  Rewrite();
  const std::string after = test::ReadFileBytes("TEST.LOG");
  ASSERT_EQ(after.size(), three.size());
  EXPECT_EQ(after.substr(0, 56), RecordBytes(loaded.log.Slot(1)));
  // Offset 48 is the district's length, 49 and 50 its two mark characters, and 51 the points. The
  // explicit length 4 keeps the final zero byte in the string.
  EXPECT_EQ(after.substr(48, 4), std::string("\x02\xFE\xFE\x00", 4));
  // The second record comes back from memory and the third, never loaded, from the old file.
  EXPECT_EQ(after.substr(56), three.substr(56));
}

TEST_F(LogFileTest, SaveWritesOneRecordInPlaceAndCreatesTheFile) {
  loaded.log.Slot(1).call.assign("S51AB");
  Save(1);
  EXPECT_EQ(test::ReadFileBytes("TEST.LOG"), RecordBytes(loaded.log.Slot(1)));

  std::string ten;
  for (int i = 1; i <= 10; ++i) ten += RecordBytes(loaded.log.Slot(i));
  test::WriteFileBytes("TEST.LOG", ten);
  loaded.log.Slot(3).call.assign("9A1A");
  Save(3);
  const std::string after = test::ReadFileBytes("TEST.LOG");
  ASSERT_EQ(after.size(), ten.size());
  // Slot 3 starts at (3 - 1) * 56 = 112 and ends before 168, so the bytes on both sides must be
  // untouched.
  EXPECT_EQ(after.substr(0, 112), ten.substr(0, 112));
  EXPECT_EQ(after.substr(112, 56), RecordBytes(loaded.log.Slot(3)));
  EXPECT_EQ(after.substr(168), ten.substr(168));
}

TEST_F(LogFileTest, RewriteWritesTheSavedSlotsOnly) {
  // Six records are on disk, but no load has counted any as left over. The rewrite therefore keeps
  // none of them and writes only slots 1 and 2.
  test::WriteFileBytes("TEST.LOG", Fixture("THREE.LOG") + Fixture("THREE.LOG"));
  loaded.log.nextIndex = 3;  // slot 3 is the new line, never written
  loaded.log.Slot(3).call.assign("UNSAVED");
  Rewrite();
  EXPECT_EQ(test::ReadFileBytes("TEST.LOG"),
            RecordBytes(loaded.log.Slot(1)) + RecordBytes(loaded.log.Slot(2)));
  // With no contacts stored the rewrite still runs and leaves a file of length zero.
  loaded.log.nextIndex = 1;
  Rewrite();
  EXPECT_EQ(test::ReadFileBytes("TEST.LOG"), "");
}

TEST_F(LogFileTest, FailuresEndWithTheirErrorNumbers) {
  EXPECT_EQ(ErrorOf([&] { Load(); }), platform::kErrorFileNotFound);
  // A directory in the log file's place: no save or rewrite succeeds, even for root.
  std::filesystem::create_directory("TEST.LOG");
  EXPECT_EQ(ErrorOf([&] { Save(1); }), platform::kErrorAccessDenied);
  // Gives the rewrite one contact to write.
  loaded.log.nextIndex = 2;
  EXPECT_EQ(ErrorOf([&] { Rewrite(); }), platform::kErrorAccessDenied);
  EXPECT_TRUE(std::filesystem::is_directory("TEST.LOG"));
}

TEST_F(LogFileTest, ReadOnlyDirectoryRefusesTheSave) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: permissions are not enforced";
  // No log file exists yet, so both operations would have to create one in a directory that no
  // longer allows it.
  std::filesystem::permissions(
      dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(ErrorOf([&] { Save(1); }), platform::kErrorAccessDenied);
  EXPECT_EQ(ErrorOf([&] { Rewrite(); }), platform::kErrorAccessDenied);
}

}  // namespace
}  // namespace kal::core

namespace kal::core {
namespace {

class UnconfirmedSaveTest : public test::InTempDir {};

// The note left by a save whose flush failed, checked against the log loaded at the next
// start: the record as it was saved in its slot, another record there, or no such contact;
// a note that is no such note tells nothing.
TEST_F(UnconfirmedSaveTest, TheNoteTellsWhetherTheContactIsInTheLog) {
  ContestLog log;
  uint32_t freeMemory = 20 * 90;
  CreateRecordSlots(log, freeMemory);
  log.Slot(1).call.assign("YU1AA");
  log.Slot(2).call.assign("YU1AB");
  log.nextIndex = 3;
  const std::string second = RecordBytes(log.Slot(2));
  QsoRecord other = log.Slot(2);
  other.call.assign("YU1XX");
  struct Case {
    std::string note;
    std::optional<UnconfirmedSave> expected;
  } cases[] = {
      {"2\r\n" + second, UnconfirmedSave{2, "YU1AB", true}},
      {"2\r\n" + RecordBytes(other), UnconfirmedSave{2, "YU1XX", false}},
      {"3\r\n" + second, UnconfirmedSave{3, "YU1AB", false}},
      {"0\r\n" + second, std::nullopt},
      {"1001\r\n" + second, std::nullopt},
      {"2\r\n" + second.substr(1), std::nullopt},
      {"2x\r\n" + second, std::nullopt},
      {"\r\n" + second, std::nullopt},
      {std::string(100, '\xFF'), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note.substr(0, 6));
    test::WriteFileBytes("TEST.UNC", c.note);
    std::optional<UnconfirmedSave> found = FindUnconfirmedSave(log, "TEST.LOG");
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (!found) continue;
    EXPECT_EQ(found->slot, c.expected->slot);
    EXPECT_EQ(found->call, c.expected->call);
    EXPECT_EQ(found->inLog, c.expected->inLog);
  }
  EXPECT_EQ(UnconfirmedSaveNotice({2, "YU1AB", true}), "Unconfirmed QSO 2 YU1AB: in log");
  EXPECT_EQ(UnconfirmedSaveNotice({3, "YU1AB", false}), "Unconfirmed QSO 3 YU1AB: not saved");
  std::filesystem::remove("TEST.UNC");
  EXPECT_FALSE(FindUnconfirmedSave(log, "TEST.LOG").has_value());
}

}  // namespace
}  // namespace kal::core
