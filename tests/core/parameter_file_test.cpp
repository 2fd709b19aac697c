/*
 * Pins down the text form of a log's parameters in both directions: ParameterFileText writes nine
 * lines and ParseParameterFile reads them back. Writing is compared byte for byte, while reading
 * is tried with round trips, a fixture, bare LF line ends, overlong fields, bad numbers and texts
 * that end early. Input that may fail goes through ErrorOf first, and its values are looked at
 * only when the code is 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/contest_header.h"
#include "platform/files/file_ops.h"
#include "test_support.h"

namespace kal::core {
namespace {

// The empty portable address forces an empty fifth line into the written text, and the two
// switches differ so that swapping them would show.
ParameterValues SampleValues() {
  ParameterValues v;
  v.header.ownCall.assign("S59ABC");
  v.header.ownDistrict.assign("ADX");
  v.header.operatorName.assign("JANEZ NOVAK");
  v.header.homeAddress.assign("LJUBLJANA");
  v.header.portableAddress.assign("");
  v.header.category.assign("C");
  v.workedTicks = 65535;
  v.dbaseOn = true;
  v.chkOn = false;
  return v;
}

// The parsed values are dropped here. A parse that ends without a fatal error gives 0, which the
// cases below use as their mark for good input.
int ErrorOf(std::string_view bytes) {
  return test::FatalErrorCode([&] { ParseParameterFile(bytes); });
}

TEST(ParameterFile, NineCrLfLinesByteForByte) {
  EXPECT_EQ(ParameterFileText(SampleValues()),
            "S59ABC\r\nADX\r\nJANEZ NOVAK\r\nLJUBLJANA\r\n\r\nC\r\n65535\r\nTRUE\r\nFALSE\r\n");
  ParameterValues fresh;  // a new log: no header yet, 0, DBASE off, CHK on
  EXPECT_EQ(ParameterFileText(fresh), "\r\n\r\n\r\n\r\n\r\n\r\n0\r\nFALSE\r\nTRUE\r\n");
  // Searching with the line ends on both sides proves that the signed number fills its line alone.
  fresh.workedTicks = -42;
  EXPECT_NE(ParameterFileText(fresh).find("\r\n-42\r\n"), std::string::npos);
}

TEST(ParameterFile, RoundTripKeepsEveryValue) {
  ParameterValues v = SampleValues();
  // Twelve characters is where the category is cut when read, and 35 where the fixture's call is
  // cut. Values of exactly that length must come back whole, so a cut one character too early
  // fails here.
  v.header.homeAddress.assign(std::string(35, 'H'));
  v.header.category.assign("ABCDEFGHIJKL");
  ParameterValues back = ParseParameterFile(ParameterFileText(v));
  EXPECT_EQ(ParameterFileText(back), ParameterFileText(v));
  EXPECT_EQ(back.header.homeAddress, std::string(35, 'H'));
  EXPECT_EQ(back.workedTicks, 65535);
  EXPECT_TRUE(back.dbaseOn);
  EXPECT_FALSE(back.chkOn);
}

TEST(ParameterFile, HandEditedFileIsCutAndSkippedAsRead) {
  ParameterValues v =
      ParseParameterFile(test::ReadFileBytes(std::string(KALDERON_FIXTURES) + "/TEST.PAR"));
  EXPECT_EQ(v.header.ownCall, "S59ABC/P 12345678901234567890123456");  // first 35 of 40
  EXPECT_EQ(v.header.ownDistrict, "AD");
  EXPECT_EQ(v.header.operatorName, "JANEZ NOVAK");
  EXPECT_EQ(v.header.homeAddress, "LJUBLJANA, TRUBARJEVA 1");
  EXPECT_TRUE(v.header.portableAddress.empty());
  EXPECT_EQ(v.header.category, "B");
  EXPECT_EQ(v.workedTicks, 12345);  // an empty line before it, text after it
  EXPECT_TRUE(v.dbaseOn);           // "false" in lower case is not "FALSE"
  EXPECT_FALSE(v.chkOn);
}

TEST(ParameterFile, LfOnlyLinesReadAlike) {
  ParameterValues v = ParseParameterFile("S59A\nAD\nOP\nHOME\nPORT\nD\n77\nFALSE\nTRUE\n");
  EXPECT_EQ(v.header.ownCall, "S59A");
  EXPECT_EQ(v.header.portableAddress, "PORT");
  EXPECT_EQ(v.header.category, "D");
  EXPECT_EQ(v.workedTicks, 77);
  EXPECT_FALSE(v.dbaseOn);
  EXPECT_TRUE(v.chkOn);
}

TEST(ParameterFile, CategoryLineIsCutToTwelve) {
  // Five empty lines bring the 16 letters to the sixth line, the category's; the first 12 remain.
  ParameterValues v = ParseParameterFile("\r\n\r\n\r\n\r\n\r\nABCDEFGHIJKLMNOP\r\n0\r\n");
  EXPECT_EQ(v.header.category, "ABCDEFGHIJKL");
}

TEST(ParameterFile, WorkedTimeNumber) {
  // Six filler lines, so that line7 lands where the worked time is read.
  const std::string head = "C\r\nD\r\nO\r\nH\r\nP\r\nA\r\n";
  struct Case {
    std::string line7;
    int error;
    int32_t ticks;
  } cases[] = {
      {"0", 0, 0},
      {"  \t 123  rest", 0, 123},
      {"-5", 0, -5},
      {"+8", 0, 8},
      {"2147483647", 0, 2147483647},
      {"-2147483648", 0, INT32_MIN},
      {"abc", platform::kErrorInvalidNumber, 0},
      {"12abc", platform::kErrorInvalidNumber, 0},
      {"-", platform::kErrorInvalidNumber, 0},
      {"2147483648", platform::kErrorInvalidNumber, 0},
      {"99999999999999999999", platform::kErrorInvalidNumber, 0},
  };
  // Leading blanks and tabs are skipped and a blank ends the number, so "  \t 123  rest" gives 123
  // while "12abc" is an error. The value must fit 32 signed bits: 2147483647 passes, one more
  // fails.
  for (const auto& c : cases) {
    const std::string file = head + c.line7 + "\r\nFALSE\r\nFALSE\r\n";
    EXPECT_EQ(ErrorOf(file), c.error) << c.line7;
    if (c.error == 0) {
      EXPECT_EQ(ParseParameterFile(file).workedTicks, c.ticks) << c.line7;
    }
  }
}

TEST(ParameterFile, EndOfFileGivesZeroTicksAndBothSwitchesOn) {
  // The second text has only blank lines where the number belongs; they are skipped until the text
  // ends, giving 0 like a missing line. Missing switches read as on, although a fresh
  // ParameterValues has dbaseOn off.
  for (std::string file : {"C\r\nD\r\nO\r\nH\r\nP\r\nA\r\n",
                           "C\r\nD\r\nO\r\nH\r\nP\r\nA\r\n \r\n\r\n", "", "ONLY A CALL"}) {
    EXPECT_EQ(ErrorOf(file), 0) << file;
    ParameterValues v = ParseParameterFile(file);
    EXPECT_EQ(v.workedTicks, 0) << file;
    EXPECT_TRUE(v.dbaseOn) << file;
    EXPECT_TRUE(v.chkOn) << file;
  }
}

TEST(ParameterFile, SwitchIsOffExactlyForFalse) {
  struct Case {
    std::string text;
    bool on;
  } cases[] = {{"FALSE", false},    {"TRUE", true},   {"", true},
               {"false", true},     {"FALSE ", true}, {"FALSEX", true},
               {"FALSEHOOD", true}, {" FALSE", true}, {"NO", true}};
  for (const auto& c : cases) {
    // The same text stands in both switch lines, so each case tests both. Nothing is trimmed, and
    // an empty line counts as a switch that is on, whereas empty lines before the number are
    // skipped.
    ParameterValues v =
        ParseParameterFile("\r\n\r\n\r\n\r\n\r\n\r\n0\r\n" + c.text + "\r\n" + c.text + "\r\n");
    EXPECT_EQ(v.dbaseOn, c.on) << '"' << c.text << '"';
    EXPECT_EQ(v.chkOn, c.on) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace kal::core
