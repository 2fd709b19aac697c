#include "core/contest_log.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace kal::core {
namespace {

TEST(ContestLog, CapacityFromFreeMemory) {
  struct Case {
    uint32_t freeBytes;
    uint16_t capacity;
  } cases[] = {{90000, 1000}, {4000000, 1000}, {89999, 999}, {45000, 500},
               {90, 1},       {89, 0},         {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(LogCapacityFor(c.freeBytes), c.capacity) << c.freeBytes;
}

TEST(ContestLog, SlotsAreNumberedZeroRecordsAndTakeTheirMemory) {
  test::TestApp t;
  t.app.freeMemory = 45000;
  CreateRecordSlots(t.app);
  const ContestLog& log = t.app.log;
  ASSERT_EQ(log.capacity, 500);
  ASSERT_EQ(log.records.size(), 500u);
  EXPECT_EQ(t.app.freeMemory, 45000u - 500u * 56u);
  EXPECT_EQ(log.currentIndex, 1);
  EXPECT_EQ(log.nextIndex, 1);
  struct Case {
    int slot;
    std::string number;
  } cases[] = {{1, "   1"}, {7, "   7"}, {12, "  12"}, {500, " 500"}};
  for (const auto& c : cases) {
    std::string expected(56, '\0');
    expected[0] = 4;
    expected.replace(1, 4, c.number);
    EXPECT_EQ(RecordBytes(log.Slot(c.slot)), expected) << c.slot;
  }
}

TEST(ContestLog, FullMemoryGivesOneThousandSlots) {
  test::TestApp t;
  t.app.freeMemory = 200000;
  CreateRecordSlots(t.app);
  EXPECT_EQ(t.app.log.capacity, 1000);
  EXPECT_EQ(t.app.log.Slot(1000).number, "1000");
  EXPECT_EQ(t.app.freeMemory, 200000u - 56000u);
}

TEST(ContestLog, LineCompleteAsksForTheDistrictFirst) {
  test::TestApp t;
  t.app.freeMemory = 900;
  CreateRecordSlots(t.app);
  struct Case {
    const char* numberReceived;
    const char* district;
    int answer;
  } cases[] = {{"", "", 2}, {"001", "", 2}, {"", "AD", 1}, {"001", "AD", 0}, {"7", "\xFE\xFE", 0}};
  for (const auto& c : cases) {
    t.app.log.Slot(3).numberReceived.assign(c.numberReceived);
    t.app.log.Slot(3).district.assign(c.district);
    EXPECT_EQ(CheckLineComplete(t.app, 3), c.answer) << c.numberReceived << "/" << c.district;
  }
}

}  // namespace
}  // namespace kal::core
