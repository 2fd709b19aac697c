// The shared bucket's keys and values and the companion file of the other stations' contacts.
#include "core/station_contacts.h"

#include <gtest/gtest.h>

#include <string>

namespace kal::core {
namespace {

// Builds a contact that passes the checks of ParseContactValue when read under kOne, whose number
// is 1. A test that stores it under another number must set the number field to match.
QsoRecord Contact(std::string_view call, std::string_view district) {
  QsoRecord record;
  record.number.assign("   1");
  record.date.assign("040127");
  record.time.assign("1402");
  record.call.assign(call);
  record.rstSent.assign("59");
  record.rstReceived.assign("59");
  record.numberReceived.assign("001");
  record.district.assign(district);
  record.band.assign("80");
  record.points = 2;
  record.period = 1;
  return record;
}

// Station ID, incarnation and contact number; as a key it reads 1.0a1b2c3d.1.
const ContactId kOne{"1", 0x0a1b2c3d, 1};

TEST(StationContactsTest, KeysNameAComputersContactTheHeaderOrTheClaim) {
  struct Case {
    std::string key;
    bool valid;
    KeyKind kind;
    ContactId id;
  };
  // A contact key is a station ID, eight lower-case hex digits that are not all zero, and a number
  // from 1 to 1000. Leading zeros in the number and upper-case hex digits are refused, so one
  // contact cannot appear under two spellings. An ID of three characters or with a lower-case
  // letter is refused as well.
  const Case cases[] = {
      {"1.0a1b2c3d.42", true, KeyKind::Contact, {"1", 0x0a1b2c3d, 42}},
      {"RM.header", true, KeyKind::Header, {"RM", 0, 0}},
      {"R.owner", true, KeyKind::Owner, {"R", 0, 0}},
      {"R.ffffffff.1000", true, KeyKind::Contact, {"R", 0xffffffff, 1000}},
      {"1.42", false, {}, {}},
      {"1.0a1b2c3d.0", false, {}, {}},
      {"1.0a1b2c3d.01", false, {}, {}},
      {"1.0a1b2c3d.1001", false, {}, {}},
      {"1.00000000.1", false, {}, {}},
      {"1.0A1B2C3D.1", false, {}, {}},
      {"1.0a1b2c3.1", false, {}, {}},
      {"r.0a1b2c3d.1", false, {}, {}},
      {"123.header", false, {}, {}},
      {"1.0a1b2c3d.", false, {}, {}},
      {"\x1b[2J.header", false, {}, {}},
  };
  for (const Case& c : cases) {
    auto parsed = ParseStationKey(c.key);
    // The validity has to agree before anything else is compared, because a refused key has no
    // kind or ID to look at.
    ASSERT_EQ(parsed.has_value(), c.valid) << c.key;
    if (!parsed) continue;
    EXPECT_EQ(parsed->kind, c.kind) << c.key;
    EXPECT_EQ(parsed->id, c.id) << c.key;
  }
  // The incarnation is padded to eight digits, the form the parser insists on.
  EXPECT_EQ(ContactKey({"2", 0xbeef, 17}), "2.0000beef.17");
  EXPECT_EQ(HeaderKey("M"), "M.header");
  EXPECT_EQ(OwnerKey("M"), "M.owner");
  // The slash of a portable call is replaced by an underscore in the bucket name.
  EXPECT_EQ(StationBucket("YU1ABC/P"), "kalderon-YU1ABC_P");
}

TEST(StationContactsTest, AValueFromTheWireIsCheckedAsStrictlyAsAFileRecord) {
  const QsoRecord good = Contact("DL1ABC", "AD");
  std::string fault;
  // A value is 60 bytes, the 56 of the record and then the frequency, and the expected ID is
  // passed along so that the number inside can be compared with the key's.
  auto back = ParseContactValue(ContactValue(good, 3'650'500), kOne, fault);
  ASSERT_TRUE(back) << fault;
  EXPECT_EQ(back->record.call.str(), "DL1ABC");
  EXPECT_EQ(back->hz, 3'650'500u);
  struct Case {
    const char* what;
    std::string value;
  };
  // Changes a copy of the good contact and packs it with frequency 0. That frequency is accepted
  // with band 80, as the last loop shows, so a refusal comes from the changed field.
  auto with = [&good](auto change) {
    QsoRecord r = good;
    change(r);
    return ContactValue(r, 0);
  };
  std::string longCall = ContactValue(good, 0);
  // Offset 17 holds the call's length byte, and 127 is far beyond its 14 characters.
  // RecordFromBytes would cut such a length; a value from the wire must be refused instead.
  longCall[17] = '\x7F';
  const Case cases[] = {
      {"short", ContactValue(good, 0).substr(0, 59)},
      {"long", ContactValue(good, 0) + "x"},
      {"random bytes", std::string(60, '\x5A')},
      {"0xFF bytes", std::string(60, '\xFF')},
      {"a length byte past the capacity", longCall},
      {"escape codes in the call", with([](QsoRecord& r) { r.call.assign("\x1b[2J"); })},
      {"lower case call", with([](QsoRecord& r) { r.call.assign("dl1abc"); })},
      {"empty call", with([](QsoRecord& r) { r.call.assign(""); })},
      {"band 20", with([](QsoRecord& r) { r.band.assign("20"); })},
      {"period 4", with([](QsoRecord& r) { r.period = 4; })},
      {"period 0", with([](QsoRecord& r) { r.period = 0; })},
      {"points 7", with([](QsoRecord& r) { r.points = 7; })},
      {"district with a digit", with([](QsoRecord& r) { r.district.assign("A1"); })},
      {"letters in the time", with([](QsoRecord& r) { r.time.assign("1x02"); })},
      {"a number not the key's", with([](QsoRecord& r) { r.number.assign("   2"); })},
      {"a report with letters", with([](QsoRecord& r) { r.rstSent.assign("5A"); })},
      {"a frequency off its band", ContactValue(good, 7'050'000)},
  };
  // A refusal must also leave its reason in fault. The final case is sound by itself but puts
  // 7,050,000 Hz on a contact of band 80.
  for (const Case& c : cases) {
    EXPECT_FALSE(ParseContactValue(c.value, kOne, fault)) << c.what;
    EXPECT_FALSE(fault.empty()) << c.what;
  }
  // What a stored contact may hold: no district yet, the invalid mark, no points.
  for (auto change : {+[](QsoRecord& r) { r.district.assign(""); },
                      +[](QsoRecord& r) { r.district.assign(kInvalidMark); },
                      +[](QsoRecord& r) { r.points = 0; }}) {
    // The plus before each lambda above turns it into a plain function pointer; without it the
    // three would have different types and could not share one braced list.
    EXPECT_TRUE(ParseContactValue(with(change), kOne, fault)) << fault;
  }
}

TEST(StationContactsTest, AHeaderValueIsASoundParameterFile) {
  const std::string par = "YU1ABC\r\nBC\r\nJOHN\r\nADDR\r\n\r\nB\r\n0\r\nFALSE\r\nTRUE\r\n";
  // An empty result means no fault. The check is stricter than ParseParameterFile, which takes a
  // text that ends early: a header of two lines is refused, and so are an empty call, an escape
  // byte in a name, a worked time that is no number and 600 characters too many. An empty portable
  // address is allowed.
  EXPECT_EQ(HeaderFault(par), "");
  EXPECT_NE(HeaderFault(""), "");
  EXPECT_NE(HeaderFault(std::string(60, '\xFF')), "");
  EXPECT_NE(HeaderFault("YU1ABC\r\nBC\r\n"), "");
  EXPECT_NE(HeaderFault("\r\nBC\r\nJOHN\r\nADDR\r\n\r\nB\r\n0\r\nFALSE\r\nTRUE\r\n"), "");
  EXPECT_NE(HeaderFault("YU1ABC\r\nBC\r\nJ\x1b[31m\r\nADDR\r\n\r\nB\r\n0\r\nFALSE\r\nTRUE\r\n"),
            "");
  EXPECT_NE(HeaderFault("YU1ABC\r\nBC\r\nJOHN\r\nADDR\r\n\r\nB\r\nxx\r\nFALSE\r\nTRUE\r\n"), "");
  EXPECT_NE(HeaderFault(par + std::string(600, 'A')), "");
}

TEST(StationContactsTest, TheCompanionFileKeepsTheLastEntryOfEachContactAndStopsAtDamage) {
  OtherStations others;
  const ContactId r2{"R", 7, 2};
  // The result tells whether anything changed: the first call stores the contact, and the same
  // entry a second time gives false.
  EXPECT_TRUE(KeepOtherContact(others, kOne, {Contact("DL1ABC", "AD"), 0}));
  EXPECT_FALSE(KeepOtherContact(others, kOne, {Contact("DL1ABC", "AD"), 0}));
  QsoRecord second = Contact("OK1XYZ", "KB");
  // Contact() fills in number 1, but r2 stands for number 2, and the two have to agree.
  second.number.assign("   2");
  EXPECT_TRUE(KeepOtherContact(others, r2, {second, 3'650'000}));
  const std::string text = NetFileText(others);
  ASSERT_EQ(text.size(), kNetFileMark.size() + 2 * kNetEntryBytes);
  // An entry opens with its ID in eight bytes: the station ID filled with a blank to two
  // characters, the incarnation with its low byte first, so 0x0a1b2c3d becomes 3d 2c 1b 0a, and
  // the number in two bytes.
  EXPECT_EQ(text.substr(kNetFileMark.size(), 8), std::string("1 \x3d\x2c\x1b\x0a\x01\x00", 8));

  // Starts as true so that the false expected below must have been set by ParseNetFile.
  bool damaged = true;
  // A second entry for kOne with another district. Appended to the text, it replaces the first on
  // reading, and the count stays at two.
  const std::string corrected = NetEntry(kOne, {Contact("DL1ABC", "KB"), 0});
  OtherStations read = ParseNetFile(text + corrected, damaged);
  EXPECT_FALSE(damaged);
  ASSERT_EQ(read.contacts.size(), 2u);
  EXPECT_EQ(read.contacts.at(kOne).record.district.str(), "KB");
  EXPECT_EQ(read.contacts.at(r2).hz, 3'650'000u);

  const std::string body = text.substr(kNetFileMark.size());
  struct Case {
    std::string bytes;
    std::size_t kept;
  };
  // An entry is 68 bytes, 8 of ID and 60 of value. Reading stops at the first bad entry but keeps
  // those before it: 70 bytes after the mark are one whole entry and a fragment of two, so one is
  // kept. Without the mark nothing is read.
  const Case cases[] = {
      {text.substr(0, kNetFileMark.size() + 70), 1},  // a fragment at the end
      {text.substr(0, kNetFileMark.size() + 68) + std::string(68, '\xFF'), 1},  // junk
      {body, 0},                                                                // no mark: old form
      {std::string(kNetFileMark) + "a " + body.substr(2), 0},                   // a lower-case ID
      {std::string(kNetFileMark) + "1 " + std::string(4, '\0') + body.substr(6),
       0},  // no incarnation
  };
  for (const Case& c : cases) {
    OtherStations some = ParseNetFile(c.bytes, damaged);
    EXPECT_TRUE(damaged);
    EXPECT_EQ(some.contacts.size(), c.kept);
  }
}

TEST(StationContactsTest, TheIdentityFileKeepsTheIncarnationAndTheContactsTakenOver) {
  // Own contacts 1 and 2 are tied to IDs from the earlier incarnation 0xabc.
  OwnIdentity identity{0x12345678, {{1, {"2", 0xabc, 1}}, {2, {"2", 0xabc, 2}}}};
  const std::string text = IdentityText(identity);
  EXPECT_EQ(text, "incarnation 12345678\ntaken 1 2.00000abc.1\ntaken 2 2.00000abc.2\n");
  auto back = ParseIdentity(text, "2");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->incarnation, identity.incarnation);
  EXPECT_EQ(back->taken, identity.taken);
  // A number that was taken over keeps its old ID, so contact 2 is still known under 0xabc;
  // contact 3 is not in the list and gets the current incarnation.
  EXPECT_EQ(OwnContactId(*back, "2", 2), (ContactId{"2", 0xabc, 2}));
  EXPECT_EQ(OwnContactId(*back, "2", 3), (ContactId{"2", 0x12345678, 3}));
  EXPECT_FALSE(ParseIdentity(text, "3"));  // taken from another station ID
  EXPECT_FALSE(ParseIdentity("incarnation 00000000\n", "2"));
  // The same line without its line end is refused, so a file cut off in the middle is not taken
  // for a whole one.
  EXPECT_FALSE(ParseIdentity("incarnation 12345678", "2"));
  EXPECT_FALSE(ParseIdentity("", "2"));
}

TEST(StationContactsTest, TheStationsOrderIsTimeThenStationThenNumber) {
  // The values pull against each other: a has the lowest station ID but the highest incarnation
  // and number, so it comes before b at equal times only if the ID is compared first. Between c
  // and d just the incarnation differs and decides.
  const ContactId a{"1", 9, 5}, b{"2", 1, 1}, c{"2", 1, 2}, d{"2", 2, 2};
  EXPECT_TRUE(EarlierInStation(100, b, 101, a));
  EXPECT_TRUE(EarlierInStation(100, a, 100, b));
  EXPECT_TRUE(EarlierInStation(100, b, 100, c));
  EXPECT_TRUE(EarlierInStation(100, c, 100, d));
  EXPECT_FALSE(EarlierInStation(100, d, 100, c));
  // The order is strict: a contact is not earlier than itself, which sorting needs.
  EXPECT_FALSE(EarlierInStation(100, a, 100, a));
}

TEST(StationContactsTest, SameStationMeansSameContestCallAndOwnDistrict) {
  const std::string par = "YU1ABC\r\nBC\r\nJOHN\r\nADDR\r\n\r\nB\r\n0\r\nFALSE\r\nTRUE\r\n";
  // Only the first two lines count; name, addresses, category and switches may differ. Blanks
  // after the call are ignored, and two lines are enough for a match.
  EXPECT_TRUE(SameContestStation(par, "YU1ABC\r\nBC\r\nPETER\r\nX\r\nY\r\nA\r\n99\r\nTRUE\r\n"));
  EXPECT_TRUE(SameContestStation(par, "YU1ABC  \r\nBC\r\n"));
  EXPECT_FALSE(SameContestStation(par, "YU1ABC\r\nKB\r\nJOHN\r\n"));
  EXPECT_FALSE(SameContestStation(par, "YU1ABD\r\nBC\r\nJOHN\r\n"));
  EXPECT_FALSE(SameContestStation(par, ""));
}

}  // namespace
}  // namespace kal::core
