// CABRILLO on a station of several computers: every station's contacts in time order, with
// the transmitter ID column and the matching categories when there is more than one.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "control/log_outputs.h"
#include "control/station_fixture.h"
#include "platform/headless/fake_radio.h"

namespace kal::control {
namespace {

using test::StationRun;

constexpr int kMinuteMs = 60'000;

// Returns the lines that begin with `prefix`, in file order. getline splits on the line feed
// alone, so a carriage return left at the end is dropped; otherwise the exact comparisons below
// would fail on it.
std::vector<std::string> Lines(const std::string& text, std::string_view prefix) {
  std::vector<std::string> found;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with(prefix)) found.push_back(line);
  }
  return found;
}

// Splits on any run of blanks, so column padding doesn't matter, but a field left blank would
// shift the index of every later word.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The export runs with the station's own directory as the current one, and the file is read from
// there. The old directory is put back because a StationRun created later builds its home from the
// current path.
std::string CabrilloOf(StationRun& run) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(run.home);
  ExportCabrillo(run.app);
  std::filesystem::current_path(before);
  return run.File("TEST.CBR");
}

class StationCabrilloTest : public test::InTempDir {
 protected:
  // gtest builds a new fixture for each test, so contacts pass between the runs of one test but
  // not between tests.
  platform::FakeStationServer server;
};

TEST_F(StationCabrilloTest, TheWholeStationsLogInTimeOrderWithTheTransmitterColumn) {
  platform::FakeRadio radio;
  radio.Answer(3'652'000, "LSB");
  {
    StationRun one(server, "1");
    one.app.rig.radio = &radio;
    one.Open().Ticks().Contact("DL1ABC", "1", "AD");
    one.keys.Wait(2 * kMinuteMs);
    one.Contact("OK1XYZ", "2", "KB").Ticks();
    ASSERT_TRUE(one.Start());
  }
  StationRun two(server, "2");
  two.Open().Ticks();
  // Each run has its own fake clock starting at the same instant, 12:00. One minute here puts this
  // contact at 1201, between station 1's at 1200 and 1202, although it is entered last.
  two.keys.Wait(kMinuteMs);
  two.Contact("S51AA", "3", "BC").Ticks();
  ASSERT_TRUE(two.Start());

  const std::string cabrillo = CabrilloOf(two);
  EXPECT_EQ(Lines(cabrillo, "CATEGORY-OPERATOR:"),
            std::vector<std::string>{"CATEGORY-OPERATOR: MULTI-OP"});
  EXPECT_EQ(Lines(cabrillo, "CATEGORY-TRANSMITTER:"),
            std::vector<std::string>{"CATEGORY-TRANSMITTER: TWO"});
  // The whole station's claimed score: 3 contacts of 2 points, 2 multipliers (BC is the
  // station's own district and counts none).
  EXPECT_EQ(Lines(cabrillo, "CLAIMED-SCORE:"), std::vector<std::string>{"CLAIMED-SCORE: 12"});
  const auto qsos = Lines(cabrillo, "QSO:");
  ASSERT_EQ(qsos.size(), 3u);
  struct Expected {
    std::string frequency, time, serial, call, transmitter;
  };
  // Serials run per station, so S51AA is 001 again. Only station 1 was given a radio, hence its
  // 3652 from 3'652'000 Hz.
  const Expected expected[] = {{"3652", "1200", "001", "DL1ABC", "1"},
                               {"3500", "1201", "001", "S51AA", "2"},
                               {"3652", "1202", "002", "OK1XYZ", "1"}};
  for (std::size_t i = 0; i < qsos.size(); ++i) {
    const auto words = Words(qsos[i]);
    // Stops the test before words[13] could be read past the end.
    ASSERT_EQ(words.size(), 14u) << qsos[i];
    EXPECT_EQ(words[1], expected[i].frequency);
    EXPECT_EQ(words[4], expected[i].time);
    EXPECT_EQ(words[7], expected[i].serial);
    EXPECT_EQ(words[9], expected[i].call);
    EXPECT_EQ(words[13], expected[i].transmitter);
  }
  // The columns line up: every transmitter ID stands in the same column.
  EXPECT_EQ(qsos[0].size(), qsos[1].size());
  EXPECT_EQ(qsos[1].size(), qsos[2].size());
}

TEST_F(StationCabrilloTest, OneTransmitterKeepsTheSingleStationForm) {
  StationRun one(server, "1");
  one.Open().Ticks().Contact("DL1ABC", "1", "AD").Ticks();
  ASSERT_TRUE(one.Start());
  const std::string cabrillo = CabrilloOf(one);
  EXPECT_EQ(Lines(cabrillo, "CATEGORY-OPERATOR:"),
            std::vector<std::string>{"CATEGORY-OPERATOR: SINGLE-OP"});
  EXPECT_TRUE(Lines(cabrillo, "CATEGORY-TRANSMITTER:").empty());
  const auto qsos = Lines(cabrillo, "QSO:");
  ASSERT_EQ(qsos.size(), 1u);
  // One word fewer than the 14 above: no transmitter ID.
  EXPECT_EQ(Words(qsos[0]).size(), 13u);
}

}  // namespace
}  // namespace kal::control
