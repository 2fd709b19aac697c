/*
 * Checks how a contact is stored in 56 bytes and how stored contacts are judged. RecordFromBytes
 * and RecordBytes must undo each other; text fields are a length byte followed by a fixed number
 * of characters, and points and period are single bytes. Decoding accepts damaged bytes and only
 * cuts the lengths, so telling a contact from a blank or damaged record is left to RecordStateOf.
 */
#include "core/qso_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "test_support.h"

namespace kal::core {
namespace {

std::string FixtureBytes(const char* name) {
  return test::ReadFileBytes(std::string(KALDERON_FIXTURES) + "/" + name);
}

// The width is a minimum: 12345 in width 4 keeps its five digits. A minus sign counts towards the
// width, so -3 in width 3 gets one blank.
TEST(RightAligned, BlankFilledOnTheLeft) {
  struct Case {
    long long value;
    int width;
    std::string expected;
  } cases[] = {{7, 4, "   7"}, {12, 4, "  12"},     {1000, 4, "1000"},
               {0, 4, "   0"}, {12345, 4, "12345"}, {-3, 3, " -3"}};
  for (const auto& c : cases) EXPECT_EQ(RightAligned(c.value, c.width), c.expected) << c.value;
}

TEST(QsoRecordBytes, HandMadeRecordsDecodeFieldByField) {
  const std::string bytes = FixtureBytes("THREE.LOG");
  // Stops the test on a fixture of the wrong size, since the fixed cuts at 0, 56 and 112 below
  // depend on it.
  ASSERT_EQ(bytes.size(), 3 * kRecordBytes);

  QsoRecord first = RecordFromBytes(bytes.substr(0, 56));
  EXPECT_EQ(first.number, "   1");
  EXPECT_EQ(first.date, "211226");
  EXPECT_EQ(first.time, "1201");
  EXPECT_EQ(first.call, "S51AB");
  EXPECT_EQ(first.band, "80");
  EXPECT_EQ(first.rstSent, "59");
  EXPECT_EQ(first.rstReceived, "59");
  EXPECT_EQ(first.numberReceived, "001");
  EXPECT_EQ(first.district, "AD");
  EXPECT_EQ(first.points, 2);
  EXPECT_EQ(first.period, 1);
  EXPECT_EQ(first.multiplier, "AD");

  QsoRecord second = RecordFromBytes(bytes.substr(56, 56));
  EXPECT_EQ(second.call, "S52CD");  // the old characters behind the length do not count
  EXPECT_EQ(second.band, "40");
  EXPECT_EQ(second.rstSent, "57");

  QsoRecord third = RecordFromBytes(bytes.substr(112, 56));
  EXPECT_EQ(third.numberReceived, "1234");
  // An invalid district goes with 0 points and an empty multiplier in this record.
  EXPECT_EQ(third.district, kInvalidMark);
  EXPECT_EQ(third.points, 0);
  EXPECT_EQ(third.period, 2);
  EXPECT_TRUE(third.multiplier.empty());
}

TEST(QsoRecordBytes, RoundTripKeepsEveryByteIncludingOldCharacters) {
  const std::string bytes = FixtureBytes("THREE.LOG");
  for (std::size_t k = 0; k < 3; ++k) {
    const std::string one = bytes.substr(k * 56, 56);
    // Comparing raw bytes catches what the decoded fields hide: the leftovers behind the second
    // record's call length must be carried through too.
    EXPECT_EQ(RecordBytes(RecordFromBytes(one)), one) << "record " << k + 1;
  }
}

TEST(QsoRecordBytes, FieldsLandAtTheirOffsets) {
  QsoRecord r;
  r.number.assign(RightAligned(12, 4));
  r.call.assign("9A1A");
  r.district.assign(kInvalidMark);
  r.points = 2;
  r.period = 3;
  r.multiplier.assign("ZZ");
  const std::string b = RecordBytes(r);
  ASSERT_EQ(b.size(), 56u);
  // The number field is length byte 4 and then the four characters "  12", five bytes in all.
  EXPECT_EQ(b.substr(0, 5), std::string("\x04  12", 5));
  // The literal is split because a hex escape swallows every hex digit after it: written in one
  // piece, the 9, A, 1 and A would become part of the escape.
  EXPECT_EQ(b.substr(17, 5), std::string("\x04"
                                         "9A1A",
                                         5));
  // The invalid mark is two 0xFE bytes, stored like any district behind the length 2.
  EXPECT_EQ(b.substr(48, 3), std::string("\x02\xFE\xFE", 3));
  EXPECT_EQ(b[51], 2);
  EXPECT_EQ(b[52], 3);
  EXPECT_EQ(b.substr(53, 3), std::string("\x02ZZ", 3));
  EXPECT_EQ(RecordBytes(kZeroRecord), std::string(56, '\0'));
}

TEST(QsoRecordBytes, DamagedLengthBytesAreCutToCapacity) {
  // Every length byte reads 255 and must be cut to what its field holds, 14 for the call;
  // otherwise view() would reach past the field. Points is a plain number and keeps its 255.
  const std::string damaged(56, '\xFF');
  QsoRecord r = RecordFromBytes(damaged);
  EXPECT_EQ(r.number.length, 4);
  EXPECT_EQ(r.call.length, 14);
  EXPECT_EQ(r.call.view().size(), 14u);
  EXPECT_EQ(r.band.length, 2);
  EXPECT_EQ(r.district.length, 2);
  EXPECT_EQ(r.multiplier.length, 2);
  EXPECT_EQ(r.points, 255);
}

}  // namespace
}  // namespace kal::core

namespace kal::core {
namespace {

TEST(RecordState, BlankDamagedOrAContact) {
  // A sound contact that each case changes in one respect, so the state that comes out is due to
  // that change.
  QsoRecord contact{};
  contact.call.assign("YU1AA");
  contact.band.assign("40");
  contact.period = 3;
  struct Case {
    const char* name;
    std::function<void(QsoRecord&)> change;
    RecordState state;
  } cases[] = {
      {"a contact", [](QsoRecord&) {}, RecordState::Contact},
      {"band 80, period 1", [](QsoRecord& r) { r.band.assign("80"), r.period = 1; },
       RecordState::Contact},
      {"no call", [](QsoRecord& r) { r.call.assign(""); }, RecordState::Blank},
      {"a call of blanks", [](QsoRecord& r) { r.call.assign("  "); }, RecordState::Blank},
      {"a zero record", [](QsoRecord& r) { r = kZeroRecord; }, RecordState::Blank},
      {"no such band", [](QsoRecord& r) { r.band.assign("20"); }, RecordState::Damaged},
      {"period 0", [](QsoRecord& r) { r.period = 0; }, RecordState::Damaged},
      {"period 4", [](QsoRecord& r) { r.period = 4; }, RecordState::Damaged},
      {"a control byte in the call", [](QsoRecord& r) { r.call.assign("YU\x01A"); },
       RecordState::Damaged},
      {"0xFF bytes", [](QsoRecord& r) { r = RecordFromBytes(std::string(56, '\xFF')); },
       RecordState::Damaged},
  };
  // A missing call outweighs other faults: the zero record also has period 0 and no band, yet it
  // is Blank, while period 0 with a call is Damaged.
  for (const Case& c : cases) {
    QsoRecord r = contact;
    c.change(r);
    EXPECT_EQ(RecordStateOf(r), c.state) << c.name;
  }
}

}  // namespace
}  // namespace kal::core
