// The companion file of the contacts' frequencies: its entries, and that a missing, short,
// damaged or foreign file only leaves frequencies unknown.
#include "core/frequency_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "test_support.h"

namespace kal::core {
namespace {

QsoRecord Contact(std::string_view date, std::string_view time, std::string_view band) {
  QsoRecord r;
  r.date.assign(date);
  r.time.assign(time);
  r.band.assign(band);
  return r;
}

class FrequencyFileTest : public test::InTempDir {};

TEST_F(FrequencyFileTest, EntryHoldsHzDateAndTime) {
  QsoRecord r = Contact("211226", "1205", "40");
  std::string entry = FrequencyEntry(7'085'500, r);
  EXPECT_EQ(entry, "0007085500 211226 1205\r\n");
  EXPECT_EQ(entry.size(), kFrequencyEntryBytes);
  EXPECT_EQ(EntryFrequency(entry, r), 7'085'500u);
}

TEST_F(FrequencyFileTest, DamagedOrForeignEntriesGiveNoFrequency) {
  QsoRecord r = Contact("211226", "1205", "40");
  for (std::string entry : {
           std::string("0007085500 211226 1206\r\n"),  // another contact's time
           std::string("0007085500 201226 1205\r\n"),  // another date
           std::string("00070x5500 211226 1205\r\n"),
           std::string("0000000000 211226 1205\r\n"),  // written without a known frequency
           std::string(kFrequencyEntryBytes, '\0'),    // a hole in the file
           std::string("0007085500 211226 1205\n"),
       }) {
    EXPECT_FALSE(EntryFrequency(entry, r).has_value()) << entry;
  }
}

TEST_F(FrequencyFileTest, ShortOrMissingFileLeavesTheRestUnknown) {
  std::vector<QsoRecord> records = {Contact("211226", "1200", "80"),
                                    Contact("211226", "1201", "40"),
                                    Contact("211226", "1202", "40"), QsoRecord{}};
  EXPECT_EQ(ReadFrequencies("NONE.FRQ", records, 3).hz, (std::vector<uint32_t>{0, 0, 0, 0}));

  std::string bytes = FrequencyEntry(3'650'000, records[0]) + "garbage line here!!!!!\r\n" +
                      FrequencyEntry(7'100'000, records[2]).substr(0, 10);
  test::WriteFileBytes("TEST.FRQ", bytes);
  EXPECT_EQ(ReadFrequencies("TEST.FRQ", records, 3).hz,
            (std::vector<uint32_t>{3'650'000, 0, 0, 0}));
}

TEST_F(FrequencyFileTest, SavedEntriesAreReadBackAndGapsStayUnknown) {
  std::vector<QsoRecord> records = {Contact("211226", "1200", "80"), QsoRecord{},
                                    Contact("211226", "1202", "40")};
  SaveFrequencyAtSlot("TEST.FRQ", 3, 7'100'000, records[2]);
  SaveFrequencyAtSlot("TEST.FRQ", 1, 3'650'000, records[0]);
  EXPECT_EQ(ReadFrequencies("TEST.FRQ", records, 3).hz,
            (std::vector<uint32_t>{3'650'000, 0, 7'100'000}));
}

TEST_F(FrequencyFileTest, ACorrectedContactKeepsItsFrequency) {
  std::vector<QsoRecord> records = {
      Contact("211226", "1200", "80"), Contact("211226", "1201", "40"),
      Contact("211226", "1202", "40"), Contact("211226", "1203", "80")};
  for (int slot = 1; slot <= 4; ++slot) {
    SaveFrequencyAtSlot("TEST.FRQ", slot, 3'500'000 + static_cast<uint32_t>(slot),
                        records[slot - 1]);
  }
  SlotFrequencies known = ReadFrequencies("TEST.FRQ", records, 4);
  known.hz[2] = 0;  // not known in this run: its entry stays as it is
  const std::string before = test::ReadFileBytes("TEST.FRQ");
  records[1].time.assign("1231");  // Alt-F corrections
  records[2].time.assign("1232");
  records[3].date.assign("221226");
  KeepFrequenciesWithContacts("TEST.FRQ", known, records, 3);  // slot 4 is beyond the log
  const std::string after = test::ReadFileBytes("TEST.FRQ");
  EXPECT_EQ(after,
            before.substr(0, 24) + FrequencyEntry(3'500'002, records[1]) + before.substr(48));
  EXPECT_EQ(ReadFrequencies("TEST.FRQ", records, 3).hz,
            (std::vector<uint32_t>{3'500'001, 3'500'002, 0, 0}));

  EXPECT_TRUE(KeepFrequenciesWithContacts("NONE.FRQ", known, records, 2));  // written anew
  EXPECT_EQ(test::ReadFileBytes("NONE.FRQ"),
            FrequencyEntry(3'500'001, records[0]) + FrequencyEntry(3'500'002, records[1]));

  // No plain file under the name: left alone, never waited on.
  ::alarm(20);
  std::filesystem::remove("TEST.FRQ");
  ASSERT_EQ(::mkfifo("TEST.FRQ", 0644), 0);
  EXPECT_FALSE(KeepFrequenciesWithContacts("TEST.FRQ", known, records, 3));
  std::filesystem::remove("TEST.FRQ");
  std::filesystem::create_symlink("NONE.FRQ", "TEST.FRQ");
  EXPECT_FALSE(KeepFrequenciesWithContacts("TEST.FRQ", known, records, 3));
  EXPECT_EQ(test::ReadFileBytes("NONE.FRQ"),
            FrequencyEntry(3'500'001, records[0]) + FrequencyEntry(3'500'002, records[1]));
  ::alarm(0);
}

// Only the loaded contacts' entries are read, and only from a plain file: a link (even to a
// good file), a hard link, a FIFO or a directory under the name leaves every frequency
// unknown and never waits.
TEST_F(FrequencyFileTest, OnlyTheLoadedEntriesOfAPlainFileAreRead) {
  std::vector<QsoRecord> records = {Contact("211226", "1200", "80"),
                                    Contact("211226", "1201", "40")};
  const std::string good =
      FrequencyEntry(3'650'000, records[0]) + FrequencyEntry(7'100'000, records[1]);
  test::WriteFileBytes("GOOD.FRQ", good);
  std::filesystem::resize_file("GOOD.FRQ", uint64_t{1} << 30);  // 1 GB on its length
  EXPECT_EQ(ReadFrequencies("GOOD.FRQ", records, 2).hz,
            (std::vector<uint32_t>{3'650'000, 7'100'000}));
  EXPECT_EQ(ReadFrequencies("GOOD.FRQ", records, 1).hz, (std::vector<uint32_t>{3'650'000, 0}));
  std::filesystem::resize_file("GOOD.FRQ", good.size());

  const std::function<void()> plants[] = {
      [] { std::filesystem::create_symlink("GOOD.FRQ", "TEST.FRQ"); },
      [] { ASSERT_EQ(::link("GOOD.FRQ", "TEST.FRQ"), 0); },
      [] { ASSERT_EQ(::mkfifo("TEST.FRQ", 0644), 0); },
      [] { std::filesystem::create_directory("TEST.FRQ"); },
  };
  ::alarm(20);
  for (const auto& plant : plants) {
    std::filesystem::remove_all("TEST.FRQ");
    plant();
    EXPECT_EQ(ReadFrequencies("TEST.FRQ", records, 2).hz, (std::vector<uint32_t>{0, 0}));
  }
  ::alarm(0);
}

TEST_F(FrequencyFileTest, BandsAndTheExportedFrequency) {
  struct Case {
    int64_t hz;
    int band;
  } cases[] = {{3'499'999, 0}, {3'500'000, 1}, {3'800'000, 1}, {3'800'001, 0},
               {6'999'999, 0}, {7'000'000, 2}, {7'200'000, 2}, {7'200'001, 0}};
  for (const Case& c : cases) EXPECT_EQ(BandOfFrequency(c.hz), c.band) << c.hz;

  SlotFrequencies known{{7'085'500, 7'085'500}};
  // A contact moved to 80 m by hand no longer claims the 40 m frequency.
  EXPECT_EQ(ContactFrequency(known, 1, Contact("211226", "1200", "40")), 7'085'500u);
  EXPECT_EQ(ContactFrequency(known, 2, Contact("211226", "1200", "80")), 0u);
  EXPECT_EQ(ContactFrequency(known, 3, Contact("211226", "1200", "40")), 0u);
}

}  // namespace
}  // namespace kal::core
