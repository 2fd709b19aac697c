// A published line read back as the board reads it: what the logger writes is taken whole,
// and a line that is not one (broken JSON, a field out of range, a period missing) is refused.
#include "board/score_report.h"

#include <gtest/gtest.h>

#include <string>

#include "board/json_reader.h"
#include "board_test_support.h"

namespace kal::board {
namespace {

TEST(ScoreReportTest, TheLoggersLineIsReadWhole) {
  test::StationLine station;
  station.call = "S5/YU1ABC";
  station.operators = "S59ABC S51XY";
  station.transmitters = 2;
  const std::optional<ScoreReport> report = ReadScoreReport(test::PublishedLine(station));
  ASSERT_TRUE(report);
  EXPECT_EQ(report->call, "S5/YU1ABC");
  EXPECT_EQ(report->time, "2026-12-26T14:02:00Z");
  EXPECT_EQ(report->category, "A");
  EXPECT_EQ(report->operators, "S59ABC S51XY");
  EXPECT_EQ(report->transmitters, 2u);
  EXPECT_EQ(report->total.qsos, 3u);
  EXPECT_EQ(report->total.points, 6u);
  EXPECT_EQ(report->total.multipliers, 2u);
  EXPECT_EQ(report->score, 12u);
  EXPECT_EQ(report->periods[0].bands[0].qsos, 1u);
  EXPECT_EQ(report->periods[0].bands[1].points, 4u);
  EXPECT_EQ(report->periods[2].total.qsos, 0u);
}

TEST(ScoreReportTest, ALineOfAnOlderStationOrWithMoreFieldsIsTaken) {
  const std::string line = test::PublishedLine({});
  // Before the category, operators and transmitters were published.
  const std::string older =
      test::Replaced(line, R"(,"category":"A","operators":"S59ABC","transmitters":1)", "");
  const std::optional<ScoreReport> report = ReadScoreReport(older);
  ASSERT_TRUE(report) << older;
  EXPECT_EQ(report->category, "");
  EXPECT_EQ(report->transmitters, 1u);
  // A newer station's fields of any kind are skipped.
  EXPECT_TRUE(ReadScoreReport(test::Replaced(
      line, "{\"call\"", R"({"power":"LOW","x":[1.5e3,{"y":null}],"ok":true,"call")")));
}

TEST(ScoreReportTest, WhatIsNotAReportIsRefused) {
  const std::string line = test::PublishedLine({});
  const struct {
    std::string from, to;
  } cases[] = {
      {"{\"call\"", "[{\"call\""},                               // not one object
      {"\"S59ABC\"", "\"\""},                                    // no call
      {"\"S59ABC\"", "\"S59ABC\\u0007\""},                       // a control character
      {"\"S59ABC\"", "\"S59\xC3\""},                             // not UTF-8
      {"\"S59ABC\"", "\"S59\\ud800\""},                          // half a surrogate pair
      {"\"S59ABC\"", "\"" + std::string(kMaxCallBytes + 1, 'A') + "\""},  // too long
      {"2026-12-26T14:02:00Z", "2026-12-26 14:02"},              // not the time
      {"\"qsos\":3", "\"qsos\":-3"},                             // a negative count
      {"\"qsos\":3", "\"qsos\":3.0"},                            // not a whole number
      {"\"qsos\":3", "\"qsos\":\"3\""},                          // a string
      {"\"qsos\":3", "\"qsos\":4000000000"},                     // out of range
      {"\"score\":12", "\"score\":12,\"score\":13"},             // a field twice
      {"{\"period\":3", "{\"period\":2"},                        // a period twice, one missing
      {"\"band\":\"40\"", "\"band\":\"20\""},                    // a band the contest has not
      {"\"transmitters\":1", "\"transmitters\":0"},              // no transmitter
      {"\"transmitters\":1}", "\"transmitters\":1"},             // cut short
      {"\"transmitters\":1}", "\"transmitters\":1}}"},           // more after it
  };
  for (const auto& c : cases) {
    const std::string text = test::Replaced(line, c.from, c.to);
    ASSERT_NE(text, line) << c.from;
    EXPECT_FALSE(ReadScoreReport(text)) << text;
  }
  EXPECT_FALSE(ReadScoreReport(line + std::string(kMaxMessageBytes, ' ')));
}

TEST(JsonReaderTest, NestingIsBoundedAndEscapesDecoded) {
  std::string deep(kMaxJsonDepth + 2, '[');
  deep += std::string(kMaxJsonDepth + 2, ']');
  EXPECT_FALSE(ReadJson(deep));
  const auto value = ReadJson(R"({"a":"\u00e9\ud83d\ude00\n\"<"})");
  ASSERT_TRUE(value);
  EXPECT_EQ(Member(*value, "a")->text, "\xC3\xA9\xF0\x9F\x98\x80\n\"<");
  EXPECT_FALSE(ReadJson("01"));
  EXPECT_FALSE(ReadJson("{\"a\":1,}"));
  EXPECT_FALSE(ReadJson("tru"));
}

}  // namespace
}  // namespace kal::board
