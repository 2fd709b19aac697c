/*
 * Checks the Cabrillo writer in two ways: by exact text where bytes and column widths matter, and
 * through ReadCabrillo where the meaning of tags and lines matters. Each test prepares a
 * SampleRecords with its header, contacts and settings, then passes Records() and the settings to
 * output::CabrilloText. The cases cover header conversion, column padding, the operator category
 * and contacts that cannot be written.
 */
#include "output/cabrillo.h"

#include <gtest/gtest.h>

#include <string>

#include "output/cabrillo_reader.h"
#include "output/sample_log.h"
#include "test_support.h"

namespace kal::test {
namespace {

TEST(Cabrillo, SmallLogMatchesFixtureByteForByte) {
  SampleRecords t;
  FillSampleLog(t);
  EXPECT_EQ(output::CabrilloText(t.Records(), t.cabrillo), ReadFileBytes(FixturePath("small.CBR")));
}

TEST(Cabrillo, HeaderValuesAreAsciiAndThePortableAddressGetsItsOwnLine) {
  SampleRecords t;
  t.header.ownCall.assign("YU1ABC");
  t.header.ownDistrict.assign("BG");
  // The literal is split because a hex escape takes in every hex digit that follows: the 'b' after
  // \x9A and the 'e' after \xE1 would otherwise become part of the escape.
  t.header.operatorName.assign(
      "\x8E"
      "ivko \x99zil \x9A"
      "ber Stra\xE1"
      "e");  // cp437 letters become plain ASCII letters
  t.header.homeAddress.assign("Home 1");
  t.header.portableAddress.assign("Hill 2 \xFE");
  t.header.category.assign("B");
  // The claimed score is points times multipliers: 600 x 110 = 66000.
  t.tally.periodPoints[1] = 600;
  t.tally.multCount[1][1] = 110;
  std::string text = output::CabrilloText(t.Records(), t.cabrillo);
  EXPECT_NE(
      text.find("\r\nCLAIMED-SCORE: 66000\r\nLOCATION: BG\r\nNAME: Aivko Ozil Uber Strasse\r\n"
                "ADDRESS: Home 1\r\nADDRESS: Hill 2\r\nX-CATEGORY: B\r\n"
                "CREATED-BY: KALDERON 3.3\r\nEND-OF-LOG:\r\n"),
      std::string::npos);
  // A byte above 0x7F fails whether char is signed or not: it is either negative or too large.
  for (char ch : text) EXPECT_TRUE(ch == '\r' || ch == '\n' || (ch >= 0x20 && ch < 0x7F));
  EXPECT_EQ(text.rfind("START-OF-LOG: 3.0\r\nCONTEST: KALDERON-TEST\r\nCALLSIGN: YU1ABC\r\n", 0),
            0u);
}

TEST(Cabrillo, ColumnsWidenForTheWidestValueAndEmptyFieldsStayVisible) {
  SampleRecords t;
  t.header.ownCall.assign("YU1ABC/QRP/MM");  // 13 characters, no widening needed
  t.header.ownDistrict.assign("BG");
  AddContact(t, {"010100", "0001", "40", "YU7AA", "59", "59", "001", "NS", 2, 1, ""});
  // Brings the log to 1000 contacts, so the last sent number has four digits and 001 must be
  // padded to the same width.
  for (int i = 2; i <= 1000; ++i) {
    AddContact(t, {"010100", "0002", "80", "YT2BB", "5", "59", "", "", 2, 1, ""});
  }
  std::string text = output::CabrilloText(t.Records(), t.cabrillo);
  EXPECT_NE(text.find("\r\nQSO:  7000 PH 2000-01-01 0001 YU1ABC/QRP/MM 59 001  BG YU7AA        "
                      " 59 001 NS\r\n"),
            std::string::npos);
  // The report "5" is padded to two places and the call to thirteen. Empty received fields become
  // "-", so that splitting at blanks still finds every column.
  EXPECT_NE(text.find("\r\nQSO:  3500 PH 2000-01-01 0002 YU1ABC/QRP/MM 5  1000 BG YT2BB        "
                      " 59 -   -\r\nEND-OF-LOG:\r\n"),
            std::string::npos);
}

// A call with '@' does not count as an operator: "S51ABC @S50OP" is single, while "S51ABC/P S52DEF
// @S50OP" has two and is multi.
TEST(Cabrillo, TheOperatorCategoryFollowsTheOperators) {
  struct Case {
    const char* operators;
    const char* category;
  };
  for (Case c :
       {Case{"", "SINGLE-OP"}, Case{"S51ABC", "SINGLE-OP"}, Case{"S51ABC @S50OP", "SINGLE-OP"},
        Case{"S51ABC/P S52DEF @S50OP", "MULTI-OP"}, Case{"S51ABC S52DEF", "MULTI-OP"}}) {
    SampleRecords t;
    FillSampleLog(t);
    t.cabrillo = {"LOW", c.operators, ""};
    const CabrilloLog log = ReadCabrillo(output::CabrilloText(t.Records(), t.cabrillo));
    EXPECT_EQ(log.errors, std::vector<std::string>{}) << c.operators;
    EXPECT_EQ(log.Tag("CATEGORY-OPERATOR"), c.category) << c.operators;
    // A multi-operator entry also says its transmitters; one log is one station.
    EXPECT_EQ(log.Tag("CATEGORY-TRANSMITTER"), std::string(c.category) == "MULTI-OP" ? "ONE" : "")
        << c.operators;
  }
}

// The added contacts are numbers 6 to 11. They fail in turn by letters in the time, a three-digit
// time, month 13 and 31 April; the fifth gets minute 60 below, and the last is valid to show that
// writing goes on.
TEST(Cabrillo, AContactWithoutARealTimeOrDateGetsNoLineAndIsNamed) {
  SampleRecords t;
  FillSampleLog(t);
  AddContact(t, {"010100", "99AA", "80", "S51A", "59", "59", "001", "LJ", 2, 2, ""});
  AddContact(t, {"010100", "130", "80", "S51B", "59", "59", "001", "LJ", 2, 2, ""});
  AddContact(t, {"011300", "0120", "80", "S51C", "59", "59", "001", "LJ", 2, 2, ""});
  AddContact(t, {"310400", "0120", "80", "S51D", "59", "59", "001", "LJ", 2, 2, ""});
  AddContact(t, {"010100", "0121", "80", "S51E", "59", "59", "001", "\xFE\xFE", 0, 2, ""});
  AddContact(t, {"010100", "0122", "80", "S51F", "59", "59", "001", "LJ", 2, 2, ""});
  // Slots count from 1, so with five sample contacts slot 10 is S51E.
  t.log.Slot(10).time.assign("2360");  // marked invalid, and no real time either
  EXPECT_EQ(output::ContactsNotWritten(t.log), (std::vector<int>{6, 7, 8, 9, 10}));
  const std::string text = output::CabrilloText(t.Records(), t.cabrillo);
  const CabrilloLog log = ReadCabrillo(text);
  EXPECT_EQ(log.errors, std::vector<std::string>{});
  ASSERT_EQ(log.qsos.size(), 6u);  // the five of the sample and S51F
  EXPECT_EQ(log.qsos.back()[8], "S51F");
  // Searching the whole text shows that these calls appear nowhere, not even on an X-QSO line.
  for (const char* call : {"S51A", "S51B", "S51C", "S51D", "S51E"}) {
    EXPECT_EQ(text.find(call), std::string::npos) << call;
  }
}

}  // namespace
}  // namespace kal::test
