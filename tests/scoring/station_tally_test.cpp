// The whole station's totals: the own log and the other stations' contacts counted together
// in time order come to what one log holding them all in that order counts.
#include "scoring/station_tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace kal::scoring {
namespace {

core::QsoRecord RandomContact(std::mt19937& random, int minute) {
  // BC is the own district in the test below. The empty text, the two-byte mark and the
  // three-letter code stand beside ordinary codes, so odd districts turn up often.
  static const char* const kDistricts[] = {"AD", "KB", "BC", "UC", "", "\xFE\xFE", "ZZZ"};
  core::QsoRecord r;
  r.date.assign("211226");
  char hhmm[8];
  // Minute 598 becomes 0958. The remainders keep both parts to two digits, so the text fits the
  // buffer.
  std::snprintf(hhmm, sizeof hhmm, "%02d%02d", minute / 60 % 100, minute % 60);
  r.time.assign(hhmm);
  r.call.assign(std::string("S5").append(std::to_string(random() % 50)));
  r.band.assign(random() % 2 ? "80" : "40");
  r.district.assign(kDistricts[random() % 7]);
  r.points = static_cast<uint8_t>(random() % 3 == 0 ? 0 : 2);
  r.period = static_cast<uint8_t>(1 + random() % 3);
  return r;
}

TEST(StationTallyTest, CountsLikeOneLogOfEveryContactInTheStationsOrder) {
  std::mt19937 random(30);
  for (int round = 0; round < 20; ++round) {
    core::ContestLog log;
    log.records.resize(300);
    const int own = static_cast<int>(random() % 300);
    for (int i = 0; i < own; ++i)
      log.records[static_cast<std::size_t>(i)] = RandomContact(random, i * 2);
    log.nextIndex = static_cast<uint16_t>(own + 1);
    core::OtherStations others;
    for (int i = 0; i < 400; ++i) {
      core::KeepOtherContact(others, {std::to_string(2 + i % 3), 7, 1 + i / 3},
                             {RandomContact(random, static_cast<int>(random() % 700)), 0});
    }
    OthersIndex index;
    RefreshIndex(index, others);

    // The reference: all contacts in time order, of one minute by station ID (the own, "",
    // first) and number, a repeat of a call on its band and period for no points.
    struct Placed {
      uint64_t time;
      core::ContactId id;
      core::QsoRecord record;
    };
    std::vector<Placed> all;
    for (int i = 0; i < own; ++i) {
      const core::QsoRecord& r = log.records[static_cast<std::size_t>(i)];
      all.push_back({core::ContactTimeKey(r), {"", 0, i + 1}, r});
    }
    for (const OtherCall& other : index.calls)
      all.push_back({other.time, other.Id(), other.record});
    std::sort(all.begin(), all.end(), [](const Placed& a, const Placed& b) {
      return std::tie(a.time, a.id.station, a.id.number) <
             std::tie(b.time, b.id.station, b.id.number);
    });
    std::vector<core::QsoRecord> merged;
    std::set<std::string> seen;
    for (Placed& p : all) {
      if (!seen.insert(NormaliseCall(p.record.call.view()) + p.record.band.str() +
                       std::to_string(p.record.period))
               .second) {
        p.record.points = 0;
      }
      merged.push_back(p.record);
    }
    ScoreTally expected;
    WorkedDistricts expectedWorked;
    CountContacts(merged, "BC", expected, expectedWorked);

    ScoreTally tally;
    WorkedDistricts worked;
    StationCount buffers;
    CountStation(log, index, "BC", tally, worked, buffers);
    EXPECT_EQ(tally, expected) << round;
    for (int p = 1; p <= 3; ++p) {
      for (int b = 1; b <= 2; ++b) {
        for (int j = 0; j < kWorkedSlots; ++j) {
          ASSERT_EQ(worked.list[p][b][j].str(), expectedWorked.list[p][b][j].str());
        }
      }
    }
  }
}

}  // namespace
}  // namespace kal::scoring
