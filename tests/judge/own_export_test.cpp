// Logs our own logger exports (CABRILLO), checked end to end: two stations' NAME.CBR files
// judged as a sponsor gets them.
#include <gtest/gtest.h>

#include "judge/judge_fixture.h"
#include "output/cabrillo.h"
#include "output/sample_log.h"
#include "scoring/score_tally.h"

namespace kal::test {
namespace {

// A station's records, scored as the logger scores them.
SampleRecords Station(const char* call, const char* district,
                      const std::vector<ContactSpec>& contacts) {
  SampleRecords s;
  s.log.capacity = 1000;
  s.header.ownCall.assign(call);
  s.header.ownDistrict.assign(district);
  s.header.category.assign("B");
  for (const ContactSpec& c : contacts) AddContact(s, c);
  scoring::CountContacts(s.log.records, s.header.ownDistrict.view(), s.tally, s.worked);
  return s;
}

// The number of the file's line that holds the text.
int LineWith(const std::string& file, const std::string& text) {
  std::size_t at = file.find(text);
  EXPECT_NE(at, std::string::npos) << text;
  return 1 + static_cast<int>(std::count(file.begin(), file.begin() + static_cast<long>(at), '\n'));
}

using OwnExportTest = JudgeTest;

TEST_F(OwnExportTest, TwoExportedLogsAreJudgedByTheRules) {
  // YU1ABC copied YU7AA's third serial wrong, dropped one contact (Alt-F8) and worked a
  // station that sent no log; both worked each other twice on 80 in period 1.
  const SampleRecords a =
      Station("YU1ABC", "BG",
              {{"261226", "1405", "80", "YU7AA", "59", "59", "001", "NS", 2, 1, ""},
               {"261226", "1410", "80", "YU7AA", "59", "59", "002", "NS", 0, 1, ""},
               {"261226", "1520", "40", "YU7AA", "59", "59", "033", "NS", 2, 2, ""},
               {"261226", "1530", "40", "4O3XYZ", "59", "59", "014", "\xFE\xFE", 0, 2, ""},
               {"261226", "1610", "80", "YT2BB", "59", "59", "005", "NI", 2, 3, ""}});
  const SampleRecords b =
      Station("YU7AA", "NS",
              {{"261226", "1406", "80", "YU1ABC", "59", "59", "001", "BG", 2, 1, ""},
               {"261226", "1411", "80", "YU1ABC", "59", "59", "002", "BG", 0, 1, ""},
               {"261226", "1521", "40", "YU1ABC", "59", "59", "003", "BG", 2, 2, ""}});
  output::ExportCabrillo(a.Records(), a.cabrillo, (dir / "LOGS" / "YU1ABC.CBR").string());
  output::ExportCabrillo(b.Records(), b.cabrillo, (dir / "LOGS" / "YU7AA.CBR").string());
  const std::string fa = ReadFileBytes(dir / "LOGS" / "YU1ABC.CBR");
  const std::string fb = ReadFileBytes(dir / "LOGS" / "YU7AA.CBR");

  const judge::JudgeOutcome outcome = Judge();
  EXPECT_EQ(outcome.judged, 2);
  EXPECT_TRUE(outcome.refusals.empty());
  EXPECT_TRUE(outcome.notes.empty()) << outcome.notes.front();  // the claims are the lines'
  const std::vector<TrueFinding> expected = {
      {"YU1ABC", LineWith(fa, " 1410 "), "DUPE"},
      {"YU1ABC", LineWith(fa, " 1520 "), "BUSTED-EXCHANGE"},
      {"YU1ABC", LineWith(fa, " 1610 "), "UNIQUE"},
      {"YU7AA", LineWith(fb, " 1411 "), "DUPE"},
  };
  EXPECT_EQ(Findings(), expected);
  EXPECT_EQ(Detail("YU1ABC", LineWith(fa, " 1520 ")),
            "sent 003 NS (YU7AA line " + std::to_string(LineWith(fb, " 1521 ")) + ")");
  const auto results = Results();
  // YU1ABC: the first and the unique contact stand (NS and NI on 80): 4 points x 2.
  EXPECT_EQ(results.at("YU1ABC"),
            (std::vector<std::string>{"YU1ABC", "B", "18", "2", "4", "2", "8", "1"}));
  // YU7AA: both confirmed contacts stand, BG on 80 in period 1 and on 40 in period 2.
  EXPECT_EQ(results.at("YU7AA"),
            (std::vector<std::string>{"YU7AA", "B", "8", "2", "4", "2", "8", "1"}));
}

}  // namespace
}  // namespace kal::test
