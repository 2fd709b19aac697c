#include "output/cabrillo.h"

#include <gtest/gtest.h>

#include <string>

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
  t.header.operatorName.assign(
      "\x8E"
      "ivko \x99zil \x9A"
      "ber Stra\xE1"
      "e");  // cp437 letters become plain ASCII letters
  t.header.homeAddress.assign("Home 1");
  t.header.portableAddress.assign("Hill 2 \xFE");
  t.header.category.assign("B");
  t.tally.periodPoints[1] = 600;
  t.tally.multCount[1][1] = 110;
  std::string text = output::CabrilloText(t.Records(), t.cabrillo);
  EXPECT_NE(
      text.find("\r\nCLAIMED-SCORE: 66000\r\nLOCATION: BG\r\nNAME: Aivko Ozil Uber Strasse\r\n"
                "ADDRESS: Home 1\r\nADDRESS: Hill 2\r\nX-CATEGORY: B\r\n"
                "CREATED-BY: KALDERON 3.3\r\nEND-OF-LOG:\r\n"),
      std::string::npos);
  for (char ch : text) EXPECT_TRUE(ch == '\r' || ch == '\n' || (ch >= 0x20 && ch < 0x7F));
  EXPECT_EQ(text.rfind("START-OF-LOG: 3.0\r\nCONTEST: KALDERON-TEST\r\nCALLSIGN: YU1ABC\r\n", 0),
            0u);
}

TEST(Cabrillo, ColumnsWidenForTheWidestValueAndEmptyFieldsStayVisible) {
  SampleRecords t;
  t.header.ownCall.assign("YU1ABC/QRP/MM");  // 13 characters, no widening needed
  t.header.ownDistrict.assign("BG");
  AddContact(t, {"010100", "0001", "40", "YU7AA", "59", "59", "001", "NS", 2, 1, ""});
  for (int i = 2; i <= 1000; ++i) {
    AddContact(t, {"010100", "0002", "80", "YT2BB", "5", "59", "", "", 2, 1, ""});
  }
  std::string text = output::CabrilloText(t.Records(), t.cabrillo);
  EXPECT_NE(text.find("\r\nQSO:  7000 PH 2000-01-01 0001 YU1ABC/QRP/MM 59 001  BG YU7AA        "
                      " 59 001 NS\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\nQSO:  3500 PH 2000-01-01 0002 YU1ABC/QRP/MM 5  1000 BG YT2BB        "
                      " 59 -   -\r\nEND-OF-LOG:\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace kal::test
