// The shared bucket's keys and values and the companion file of the other stations' contacts.
#include "core/station_contacts.h"

#include <gtest/gtest.h>

#include <string>

namespace kal::core {
namespace {

// Only call and district vary; the rest is fixed, so two records made from the same arguments are
// equal.
QsoRecord Contact(std::string_view call, std::string_view district) {
  QsoRecord record;
  record.number.assign("   1");
  record.call.assign(call);
  record.district.assign(district);
  record.band.assign("80");
  record.period = 1;
  return record;
}

// A key is a station ID of one or two capitals or digits, a dot, and then a slot from 1 to 1000
// without leading zeros, or the word header, which is given as slot 0.
TEST(StationContactsTest, KeysNameAStationsSlotOrHeader) {
  struct Case {
    std::string key;
    bool valid;
    std::string station;
    int slot;
  };
  const Case cases[] = {
      {"1.42", true, "1", 42}, {"RM.header", true, "RM", 0}, {"R.1000", true, "R", 1000},
      {"1.0", false, "", 0},   {"1.01", false, "", 0},       {"1.1001", false, "", 0},
      {"r.1", false, "", 0},   {"123.1", false, "", 0},      {"1.", false, "", 0},
      {".5", false, "", 0},    {"1.4x", false, "", 0},       {"1", false, "", 0},
  };
  for (const Case& c : cases) {
    auto parsed = ParseStationKey(c.key);
    ASSERT_EQ(parsed.has_value(), c.valid) << c.key;
    // A refused key has no value to look into.
    if (!parsed) continue;
    EXPECT_EQ(parsed->station, c.station);
    EXPECT_EQ(parsed->slot, c.slot);
  }
  EXPECT_EQ(ContactKey("2", 17), "2.17");
  EXPECT_EQ(HeaderKey("M"), "M.header");
  // The slash and the blank both become an underscore in the bucket name, while the case of the
  // letters is kept.
  EXPECT_EQ(StationBucket("YU1ABC/P"), "kalderon-YU1ABC_P");
  EXPECT_EQ(StationBucket("yu1abc 2"), "kalderon-yu1abc_2");
}

TEST(StationContactsTest, AValueIsTheRecordAndItsFrequency) {
  QsoRecord record = Contact("DL1ABC", "AD");
  const std::string value = ContactValue(record, 7'085'500);
  // 56 bytes of record and 4 of frequency. One byte less or more is refused below.
  ASSERT_EQ(value.size(), 60u);
  EXPECT_EQ(value.substr(0, 56), RecordBytes(record));
  auto back = ParseContactValue(value);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->first.call.str(), "DL1ABC");
  EXPECT_EQ(back->second, 7'085'500u);
  EXPECT_FALSE(ParseContactValue(value.substr(0, 59)));
  EXPECT_FALSE(ParseContactValue(value + "x"));
  // A damaged length byte is cut to the field's capacity.
  std::string damaged = value;
  // Byte 17 is the length of the call; 127 is cut to 14.
  damaged[17] = '\x7F';
  EXPECT_EQ(ParseContactValue(damaged)->first.call.size(), 14u);
}

TEST(StationContactsTest, TheCompanionFileKeepsTheLastEntryOfEachSlotAndStopsAtDamage) {
  OtherStations others;
  EXPECT_TRUE(KeepOtherContact(others, "1", 1, {Contact("DL1ABC", "AD"), 0}));
  // False says that nothing changed: the same contact is already kept in that slot.
  EXPECT_FALSE(KeepOtherContact(others, "1", 1, {Contact("DL1ABC", "AD"), 0}));
  EXPECT_TRUE(KeepOtherContact(others, "R", 2, {Contact("OK1XYZ", "KB"), 3'650'000}));
  const std::string text = NetFileText(others);
  ASSERT_EQ(text.size(), 2 * kNetEntryBytes);
  // The station ID is padded to two characters, and the slot follows with its low byte first. The
  // length is given because the text ends in a zero byte.
  EXPECT_EQ(text.substr(0, 4), std::string("1 \x01\x00", 4));

  // Starts as true, so the parser has to clear it for a good file.
  bool damaged = true;
  // A correction is simply appended. It has the same station and slot as the first entry, so the
  // later one wins and two contacts remain.
  const std::string corrected = NetEntry("1", 1, {Contact("DL1ABC", "KB"), 0});
  OtherStations read = ParseNetFile(text + corrected, damaged);
  EXPECT_FALSE(damaged);
  ASSERT_EQ(read.contacts.size(), 2u);
  EXPECT_EQ(read.contacts.at({"1", 1}).record.district.str(), "KB");
  EXPECT_EQ(read.contacts.at({"R", 2}).hz, 3'650'000u);

  struct Case {
    std::string bytes;
    std::size_t kept;
  };
  // An entry is 64 bytes: 4 for station and slot, 60 for the value. Reading stops at the first bad
  // entry, so damage at the start keeps nothing even though the second entry is intact. The bytes
  // E9 03 are 0x03E9 = 1001, one above the highest slot.
  const Case cases[] = {
      {text.substr(0, 70), 1},                             // a fragment at the end
      {text.substr(0, 64) + std::string(64, '\xFF'), 1},   // an entry of no station
      {std::string("9 \x00\x00", 4) + text.substr(4), 0},  // slot 0
      {std::string("1 \xE9\x03", 4) + text.substr(4), 0},  // slot 1001
      {std::string("a ", 2) + text.substr(2), 0},          // a station ID of lower case
  };
  for (const Case& c : cases) {
    OtherStations some = ParseNetFile(c.bytes, damaged);
    EXPECT_TRUE(damaged);
    EXPECT_EQ(some.contacts.size(), c.kept);
  }
}

// Only the first two lines decide, with blanks at the end of the call ignored. Operator,
// addresses, category and worked time may differ, and the other text may end after its second
// line. An empty text matches nothing here.
TEST(StationContactsTest, SameStationMeansSameContestCallAndOwnDistrict) {
  const std::string par = "YU1ABC\r\nBC\r\nJOHN\r\nADDR\r\n\r\nB\r\n0\r\nFALSE\r\nTRUE\r\n";
  EXPECT_TRUE(SameContestStation(par, "YU1ABC\r\nBC\r\nPETER\r\nX\r\nY\r\nA\r\n99\r\nTRUE\r\n"));
  EXPECT_TRUE(SameContestStation(par, "YU1ABC  \r\nBC\r\n"));
  EXPECT_FALSE(SameContestStation(par, "YU1ABC\r\nKB\r\nJOHN\r\n"));
  EXPECT_FALSE(SameContestStation(par, "YU1ABD\r\nBC\r\nJOHN\r\n"));
  EXPECT_FALSE(SameContestStation(par, ""));
}

}  // namespace
}  // namespace kal::core
