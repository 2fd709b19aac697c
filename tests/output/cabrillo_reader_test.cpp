// The Cabrillo export read back by the independent strict reader: time order, the header tags
// of the CABRILLO form, and the reader's own refusals.
#include "output/cabrillo_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/cabrillo.h"
#include "output/sample_log.h"
#include "test_support.h"

namespace kal::test {
namespace {

std::string Errors(const CabrilloLog& log) {
  std::string out;
  for (const std::string& e : log.errors) out += e + "\n";
  return out;
}

// Apart from the valid first case, each text has one defect in an otherwise well-formed log. The
// expected message includes the line number, which counts from 1 with START-OF-LOG as the first.
TEST(CabrilloReader, RefusesWhatAStrictRobotRefuses) {
  struct Case {
    const char* name;
    std::string text;
    // Null stands for a text that must give no errors at all.
    const char* error;
  };
  const std::string start = "START-OF-LOG: 3.0\r\n", end = "END-OF-LOG:\r\n";
  // Its time, 0101, is what makes the later line at 0100 in the second case one minute too early.
  const std::string qso = "QSO:  3500 PH 2000-01-01 0101 YU1ABC 59 001 BG YU7AA 59 001 NS\r\n";
  for (const Case& c : {
           Case{"clean", start + qso + end, nullptr},
           Case{"out of order",
                start + qso + "QSO:  3500 PH 2000-01-01 0100 YU1ABC 59 002 BG YU7AB 59 001 NS\r\n" +
                    end,
                "line 3: QSOs need to be ordered time-wise"},
           Case{"unknown tag", start + "POWER: LOW\r\n" + end, "line 2: unknown tag POWER"},
           Case{"power word", start + "CATEGORY-POWER: 100W\r\n" + end,
                "line 2: CATEGORY-POWER not allowed: 100W"},
           Case{"operator", start + "OPERATORS: JOVAN\r\n" + end, "line 2: operator JOVAN"},
           Case{"mode",
                start + "QSO:  3500 SSB 2000-01-01 0101 YU1ABC 59 1 BG YU7AA 59 1 NS\r\n" + end,
                "line 2: mode SSB"},
           Case{"time",
                start + "QSO:  3500 PH 2000-01-01 2460 YU1ABC 59 1 BG YU7AA 59 1 NS\r\n" + end,
                "line 2: time 2460"},
           Case{"no end", start + qso, "line 2: no end"},
       }) {
    CabrilloLog log = ReadCabrillo(c.text);
    if (c.error == nullptr) {
      EXPECT_TRUE(log.errors.empty()) << c.name << "\n" << Errors(log);
    } else {
      // The message must be among the errors, not the only one, so a defect may set off further
      // complaints.
      EXPECT_NE(std::find(log.errors.begin(), log.errors.end(), c.error), log.errors.end())
          << c.name << "\n"
          << Errors(log);
    }
  }
}

TEST(CabrilloExport, TheSampleLogReadsCleanly) {
  SampleRecords t;
  FillSampleLog(t);
  CabrilloLog log = ReadCabrillo(output::CabrilloText(t.Records(), t.cabrillo));
  EXPECT_TRUE(log.errors.empty()) << Errors(log);
  ASSERT_EQ(log.qsos.size(), 5u);
  // The fourth contact is written as X-QSO, yet it keeps its place among the five lines.
  EXPECT_EQ(log.ignored, (std::vector<bool>{false, false, false, true, false}));
  EXPECT_EQ(log.Tag("CALLSIGN"), "YU1ABC");
  EXPECT_EQ(log.Tag("CATEGORY-MODE"), "SSB");
}

// Sorting has to be by real time and stable. Each case gives the contacts in log order and the
// calls in the order expected in the file.
TEST(CabrilloExport, QsoLinesComeInTimeOrderAndEqualTimesInLogOrder) {
  struct Stamp {
    const char* date;
    const char* time;
    const char* call;
  };
  struct Case {
    const char* name;
    std::vector<Stamp> log;
    std::vector<std::string> calls;  // in the order of the file
  };
  // The dates are day first, so sorting them as text would put 010100 before 311299. The century
  // case expects 31 December 1999 ahead of 1 January 2000, which also rules out comparing
  // two-digit years.
  for (const Case& c : std::vector<Case>{
           {"rising", {{"211226", "1200", "S51A"}, {"211226", "1201", "S52B"}}, {"S51A", "S52B"}},
           {"a corrected time",
            {{"211226", "1200", "S51A"}, {"211226", "1130", "S52B"}, {"211226", "1205", "S53C"}},
            {"S52B", "S51A", "S53C"}},
           {"across midnight",
            {{"221226", "0001", "S51A"}, {"211226", "2359", "S52B"}},
            {"S52B", "S51A"}},
           {"across the century",
            {{"010100", "0001", "S51A"}, {"311299", "2359", "S52B"}},
            {"S52B", "S51A"}},
           {"equal times keep the log order",
            {{"211226", "1201", "S51A"},
             {"211226", "1200", "S52B"},
             {"211226", "1201", "S53C"},
             {"211226", "1200", "S54D"},
             {"211226", "1201", "S55E"}},
            {"S52B", "S54D", "S51A", "S53C", "S55E"}},
       }) {
    // A fresh log for each case, so that serials start at 1 again.
    SampleRecords t;
    t.header.ownCall.assign("S59ABC");
    t.header.ownDistrict.assign("LJ");
    for (const Stamp& s : c.log) {
      // The received number is 001 for every contact, so only the sent number can show which
      // contact a line came from.
      AddContact(t, {s.date, s.time, "80", s.call, "59", "59", "001", "KR", 2, 1, ""});
    }
    CabrilloLog log = ReadCabrillo(output::CabrilloText(t.Records(), t.cabrillo));
    EXPECT_TRUE(log.errors.empty()) << c.name << "\n" << Errors(log);
    std::vector<std::string> calls;
    // Field 8 is the worked call, after frequency, mode, date, time and the four fields of the own
    // station; at() throws on a line too short to hold it.
    for (const auto& fields : log.qsos) calls.push_back(fields.at(8));
    EXPECT_EQ(calls, c.calls) << c.name;
    // Each line still carries its own contact's serial: the sent number follows the contact.
    for (std::size_t i = 0; i < log.qsos.size(); ++i) {
      // Finds the contact's place in the log by its call, which relies on the calls within a case
      // being different. In the second case S52B is first in the file but second in the log, so
      // its sent number must be 2.
      std::size_t slot = 0;
      while (c.log[slot].call != log.qsos[i][8]) ++slot;
      // The number is compared as an integer because it is written with leading zeros: "002"
      // equals slot 1 plus 1.
      EXPECT_EQ(std::stoi(log.qsos[i][6]), static_cast<int>(slot) + 1) << c.name;
    }
  }
}

// The settings are power, operators and e-mail, in that order. An answer left empty must produce
// no tag, not a tag without a value.
TEST(CabrilloExport, TheFormsAnswersAreWrittenAsTags) {
  struct Case {
    core::CabrilloSettings settings;
    const char* power;
    const char* operators;
    const char* email;
  };
  for (const Case& c : {
           Case{{}, "", "", ""},
           Case{{"HIGH", "S59ABC", ""}, "HIGH", "S59ABC", ""},
           Case{{"LOW", "S51A @S59ABC", "op@example.si"}, "LOW", "S51A @S59ABC", "op@example.si"},
           Case{{"QRP", "", "A@B.CD"}, "QRP", "", "A@B.CD"},
       }) {
    SampleRecords t;
    FillSampleLog(t);
    // Set after the sample is filled, so that the case's answers are the ones exported.
    t.cabrillo = c.settings;
    CabrilloLog log = ReadCabrillo(output::CabrilloText(t.Records(), t.cabrillo));
    EXPECT_TRUE(log.errors.empty()) << Errors(log);
    EXPECT_EQ(log.Tag("CATEGORY-POWER"), c.power);
    EXPECT_EQ(log.Tag("OPERATORS"), c.operators);
    EXPECT_EQ(log.Tag("EMAIL"), c.email);
    // Tag gives an empty string for a missing tag too, so the count is needed to prove that none
    // was written. An empty expected text has '\0' as its first character and so asks for 0.
    EXPECT_EQ(log.tags.count("CATEGORY-POWER"), c.power[0] ? 1u : 0u);
    EXPECT_EQ(log.tags.count("OPERATORS"), c.operators[0] ? 1u : 0u);
    EXPECT_EQ(log.tags.count("EMAIL"), c.email[0] ? 1u : 0u);
    EXPECT_EQ(log.qsos.size(), 5u);
  }
}

}  // namespace
}  // namespace kal::test
