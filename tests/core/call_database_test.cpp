#include "core/call_database.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/calls_file.h"
#include "platform/files/file_ops.h"
#include "test_support.h"

namespace kal::core {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

class CallDatabaseTest : public test::InTempDir {
 protected:
  CallDatabase db;
  bool dbaseOn = false;

  void SetUp() override {
    InTempDir::SetUp();
    db.dbCapacity = kMaxDatabaseEntries;
  }

  void LoadWith(std::string_view fileBytes, bool on) {
    WriteFileBytes("CALLS.DAT", fileBytes);
    dbaseOn = on;
    LoadCallDatabase(db, dbaseOn, kCallDatabaseFile);
  }

  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (int i = 0; i < db.dbCount; ++i) out.push_back(db.dbEntry[static_cast<size_t>(i)].str());
    return out;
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

  LoadWith(test::CallsFileLines(1, 5003, "KB"), false);
  EXPECT_EQ(db.dbCount, 5000);
}

TEST_F(CallDatabaseTest, MissingFileIsCreatedEmptyAndTheCountStaysWhenOff) {
  db.dbCount = 7;
  dbaseOn = false;
  LoadCallDatabase(db, dbaseOn, kCallDatabaseFile);
  EXPECT_TRUE(std::filesystem::exists("CALLS.DAT"));
  EXPECT_EQ(ReadFileBytes("CALLS.DAT"), "");
  EXPECT_EQ(db.dbCount, 7);
}

// DBASE on at start-up with no CALLS.DAT: the calls learned must still be kept and saved.
TEST_F(CallDatabaseTest, MissingFileWithDbaseOnStillLearnsAndSaves) {
  dbaseOn = true;
  LoadCallDatabase(db, dbaseOn, kCallDatabaseFile);
  EXPECT_EQ(db.dbCount, 0);
  LearnCall(db, dbaseOn, "OH2XYZ", "KB");
  LookUpCall(db, "OH2XYZ");
  EXPECT_TRUE(db.dbFound);
  SaveCallDatabase(db, kCallDatabaseFile);
  EXPECT_EQ(ReadFileBytes("CALLS.DAT"), "OH2XYZ  KB\r\n");
}

// The DBASE command switches on without loading when CALLS.DAT was removed while running;
// slots are then provided by the first call learned, and a stale line count is not taken
// for entries (no blank lines in front of the call).
TEST_F(CallDatabaseTest, SwitchedOnWithoutSlotsProvidesThemWhenLearning) {
  LoadWith(test::CallsFileLines(1, 3, "KB"), false);
  ASSERT_EQ(db.dbCount, 3);
  std::filesystem::remove("CALLS.DAT");
  dbaseOn = true;        // what the DBASE command does when the file is missing
  LookUpCall(db, "C1");  // no slots: nothing found, nothing read
  EXPECT_FALSE(db.dbFound);
  LearnCall(db, dbaseOn, "S51A", "AB");
  EXPECT_EQ(Entries(), std::vector<std::string>{"S51A    AB"});
  SaveCallDatabase(db, kCallDatabaseFile);
  EXPECT_EQ(ReadFileBytes("CALLS.DAT"), "S51A    AB\r\n");
}

TEST_F(CallDatabaseTest, LearnedCallIsBlankFilledToEightAndSavedAtomically) {
  LoadWith("AB1CD   AD\r\n", true);
  LearnCall(db, dbaseOn, "OH2XYZ", "KB");
  LearnCall(db, dbaseOn, "OH2ABCDEFG", "KC");  // cut to 8
  EXPECT_EQ(Entries(), (std::vector<std::string>{"AB1CD   AD", "OH2XYZ  KB", "OH2ABCDEKC"}));
  EXPECT_EQ(db.dbCount, 3);

  // A descriptor opened before still reads the old file after an atomic replace; an
  // in-place rewrite would change what it reads too.
  const int old = ::open("CALLS.DAT", O_RDONLY);
  ASSERT_GE(old, 0);
  SaveCallDatabase(db, kCallDatabaseFile);
  EXPECT_EQ(ReadFileBytes("CALLS.DAT"), "AB1CD   AD\r\nOH2XYZ  KB\r\nOH2ABCDEKC\r\n");
  char oldBytes[64] = {};
  EXPECT_EQ(::pread(old, oldBytes, sizeof oldBytes, 0), 12);
  EXPECT_EQ(std::string(oldBytes), "AB1CD   AD\r\n");
  ::close(old);

  // Switched off and on again: the file is read back with the learned calls.
  dbaseOn = false;
  SaveCallDatabase(db, kCallDatabaseFile);
  ReleaseCallDatabase(db);
  EXPECT_TRUE(db.dbEntry.empty());
  EXPECT_EQ(db.dbCount, 3);  // "DB SIZE" keeps showing the lines in the file
  dbaseOn = true;
  LoadCallDatabase(db, dbaseOn, kCallDatabaseFile);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"AB1CD   AD", "OH2XYZ  KB", "OH2ABCDEKC"}));
}

TEST_F(CallDatabaseTest, NothingIsLearnedWithDbaseOff) {
  LoadWith("AB1CD   AD\r\n", false);
  LearnCall(db, dbaseOn, "OH2XYZ", "KB");
  EXPECT_EQ(db.dbCount, 1);
  EXPECT_TRUE(db.dbEntry.empty());
}

TEST_F(CallDatabaseTest, SaveWithoutSlotsLeavesTheFileAlone) {
  LoadWith("AB1CD   AD\r\nOH2XYZ  KB\r\n", false);
  SaveCallDatabase(db, kCallDatabaseFile);
  EXPECT_EQ(ReadFileBytes("CALLS.DAT"), "AB1CD   AD\r\nOH2XYZ  KB\r\n");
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
      {"the 5000 limit", 5000, test::CallsFileLines(1, 5002, "KB"), 5000,
       test::CallsFileLines(1, 5002, "KB")},
      {"no slots", 0, "A       KA\r\n", 0, "A       KA\r\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    db.dbCapacity = k.capacity;
    LoadWith(k.file, true);
    EXPECT_EQ(db.dbCount, k.loaded);
    SaveCallDatabase(db, kCallDatabaseFile);
    EXPECT_EQ(ReadFileBytes("CALLS.DAT"), k.saved);
  }
}

// A sparse 1 GB CALLS.DAT with 12 bytes of data was read whole at start-up (3.3 s, 1 GB of
// memory). Now only its first megabyte is read: the entries there are held (or counted), and
// the file is never saved over, as all that follows would be lost.
TEST_F(CallDatabaseTest, AFileFarBeyondWhatItCanHoldIsReadOnlyAtItsStartAndNeverSaved) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "DBASE on" : "DBASE off");
    WriteFileBytes("CALLS.DAT", "S51ABC  LJ\r\n");
    std::filesystem::resize_file("CALLS.DAT", uint64_t{1} << 30);
    dbaseOn = on;
    LoadCallDatabase(db, dbaseOn, kCallDatabaseFile);
    EXPECT_TRUE(db.fileTooLarge);
    EXPECT_EQ(db.dbCount, 2);  // the entry, and the zeros up to the first megabyte
    if (on) {
      EXPECT_EQ(Entries().front(), "S51ABC  LJ");
    }
    EXPECT_TRUE(db.unreadTail.empty());
    LearnCall(db, dbaseOn, "S52X", "MB");
    SaveCallDatabase(db, kCallDatabaseFile);
    EXPECT_EQ(std::filesystem::file_size("CALLS.DAT"), uint64_t{1} << 30);
    ReleaseCallDatabase(db);
  }
  // A file within the bound is read whole again.
  LoadWith("S51ABC  LJ\r\n", true);
  EXPECT_FALSE(db.fileTooLarge);
  std::string full(kMaxDatabaseFileBytes, 'x');
  full.back() = '\n';
  LoadWith(full, true);
  EXPECT_FALSE(db.fileTooLarge);
  LoadWith(full + "S", true);
  EXPECT_TRUE(db.fileTooLarge);
}

TEST_F(CallDatabaseTest, LookUpGivesWhatFollowsTheCallInEachMatch) {
  struct Case {
    const char* name;
    const char* file;
    const char* call;
    std::vector<std::string> found;
  } cases[] = {
      {"two entries in file order", "OH1AA   KA\r\nOH1AA   KB\r\n", "OH1AA", {"KA", "KB"}},
      {"long call by its first 8", "OH2ABCDEKC\r\n", "OH2ABCDEFGH", {"KC"}},
      {"a shorter call is no match", "AB1CD   AD\r\n", "AB1C", {}},
      {"six district characters", "OH1AA   ABCDEF\r\n", "OH1AA", {"ABCDEF"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    LoadWith(k.file, true);
    const std::vector<std::string_view> found = LookUpCall(db, k.call);
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()), k.found);
    EXPECT_EQ(db.dbFound, !k.found.empty());
  }
}

TEST_F(CallDatabaseTest, FullDatabaseRefusesLearningAndAsksForTheNoticeOnce) {
  db.dbCapacity = 3;
  LoadWith("A       KA\r\nB       KB\r\n", true);
  EXPECT_FALSE(LearnCall(db, dbaseOn, "C", "KC"));
  EXPECT_TRUE(LearnCall(db, dbaseOn, "D", "KD"));
  EXPECT_FALSE(LearnCall(db, dbaseOn, "E", "KE"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"A       KA", "B       KB", "C       KC"}));
  // Slots reserved anew (DBASE switched off and on) tell it once more.
  ReleaseCallDatabase(db);
  LoadCallDatabase(db, dbaseOn, kCallDatabaseFile);
  EXPECT_FALSE(LearnCall(db, dbaseOn, "F", "KF"));  // the file has two lines: one slot free
  EXPECT_TRUE(LearnCall(db, dbaseOn, "G", "KG"));
}

TEST_F(CallDatabaseTest, NoSlotsAtAllMeansFullNotSilentlyDropped) {
  db.dbCapacity = 0;
  LoadWith("", true);
  EXPECT_TRUE(LearnCall(db, dbaseOn, "C", "KC"));
  EXPECT_EQ(db.dbCount, 0);
}

TEST_F(CallDatabaseTest, ACallLearnedThatNoEntryHeldIsTaught) {
  LoadWith("S51ABC  LJ\r\n", true);
  LearnCall(db, dbaseOn, "S51ABD", "LJ");
  LearnCall(db, dbaseOn, "S51ABD", "LJ");          // held now (learned just before)
  LearnCall(db, dbaseOn, "S51ABC", "LJ");          // held since the file was read
  LearnCall(db, dbaseOn, "YU1ABCDEFGHIJK", "BG");  // by its first 8 characters
  EXPECT_EQ(db.taught, (std::vector<std::string>{"S51ABD", "YU1ABCDE"}));
  EXPECT_EQ(Entries().size(), 5u);
}

TEST(TaughtCallsText, AddsTheCallsNotListedYet) {
  EXPECT_EQ(TaughtCallsFileName("TEST"), "TEST.LRN");
  EXPECT_EQ(TaughtCallsText("", {"S51ABD", "E73Y"}), "S51ABD\r\nE73Y\r\n");
  EXPECT_EQ(TaughtCallsText("S51ABD\r\nE73Y", {"E73Y", "OK1AB", "OK1AB", "YU1ABCDEFGHIJK"}),
            "S51ABD\r\nE73Y\r\nOK1AB\r\nYU1ABCDE\r\n");
}

TEST_F(CallDatabaseTest, EntriesContainingTheText) {
  LoadWith("AB1CD   AD\r\nOH2XYZ  KB\r\nS51A    AD\r\n", true);
  const std::vector<std::string_view> found = EntriesContaining(db, "AD");
  EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()),
            (std::vector<std::string>{"AB1CD   AD", "S51A    AD"}));
  EXPECT_TRUE(EntriesContaining(db, "").empty());  // an empty text matches nothing
  EXPECT_TRUE(EntriesContaining(db, "ZZ").empty());
}

}  // namespace
}  // namespace kal::core
