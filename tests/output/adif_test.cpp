/*
 * Checks the exported ADIF text for whole logs, the header line, dates and length specifiers. Each
 * test fills a SampleRecords, hands its Records() and a six-digit date to output::AdifText, and
 * then either compares the text itself or passes it to ParseRecords. That parser moves forward by
 * the stated lengths alone, so a wrong length shows up as a misplaced separator. FieldValue then
 * picks single values out of the parsed records.
 */
#include "output/adif.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/sample_log.h"
#include "test_support.h"

namespace kal::test {
namespace {

struct AdifField {
  std::string name;
  std::string type;
  std::string value;
};

// Reads the records the way an ADIF reader does: each value is exactly as long as its data
// specifier says, and must be followed by a blank or the line end.
std::vector<std::vector<AdifField>> ParseRecords(const std::string& text) {
  // One record is open from the start and each <eor> opens the next, so a complete file leaves one
  // empty record at the end, which is taken off before returning.
  std::vector<std::vector<AdifField>> records(1);
  std::size_t pos = text.find("<eoh>\r\n");
  EXPECT_NE(pos, std::string::npos);
  pos += 7;
  while (pos < text.size()) {
    // The record end also begins with '<', so it has to be tried before the text is read as a
    // field.
    if (text.compare(pos, 7, "<eor>\r\n") == 0) {
      records.emplace_back();
      pos += 7;
      continue;
    }
    EXPECT_EQ(text[pos], '<') << "at " << pos;
    std::size_t close = text.find('>', pos);
    std::string specifier = text.substr(pos + 1, close - pos - 1);
    std::size_t colon = specifier.find(':');
    // For "qso_date:6:d" the colons are at 8 and 10, giving length "6" and type "d". For "call:5"
    // there is no second colon; the count passed to substr is then huge and is cut at the end of
    // the specifier, leaving "5".
    std::size_t typeColon = specifier.find(':', colon + 1);
    AdifField f;
    f.name = specifier.substr(0, colon);
    std::size_t length = std::stoul(specifier.substr(colon + 1, typeColon - colon - 1));
    if (typeColon != std::string::npos) f.type = specifier.substr(typeColon + 1);
    f.value = text.substr(close + 1, length);
    pos = close + 1 + length;
    // The blank before a line end must be tried first: taken as a lone blank, it would leave the
    // next round standing on the CR instead of a '<'.
    if (text.compare(pos, 3, " \r\n") == 0) {
      pos += 3;
    } else if (text.compare(pos, 2, "\r\n") == 0 || text.compare(pos, 1, " ") == 0) {
      pos += text[pos] == ' ' ? 1 : 2;
    } else {
      ADD_FAILURE() << "value of " << f.name << " not followed by a blank or line end";
      // After a wrong length the position means nothing, so reading stops here with the records so
      // far.
      return records;
    }
    records.back().push_back(f);
  }
  EXPECT_TRUE(records.back().empty()) << "the file ends with <eor> and its line end";
  records.pop_back();
  return records;
}

std::string FieldValue(const std::vector<AdifField>& record, const std::string& name) {
  for (const AdifField& f : record) {
    if (f.name == name) return f.value;
  }
  return "<missing>";
}

TEST(Adif, SmallLogMatchesFixtureByteForByte) {
  SampleRecords t;
  FillSampleLog(t);
  std::string text = output::AdifText(t.Records(), "050126");
  EXPECT_EQ(text, ReadFileBytes(FixturePath("small.ADI")));
  // Invalid and duplicate contacts are exported like any other.
  std::vector<std::vector<AdifField>> records = ParseRecords(text);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(FieldValue(records[2], "call"), "YU1ABCDEFGHIJK");
  EXPECT_EQ(FieldValue(records[3], "call"), "4O3XYZ");
}

TEST(Adif, EmptyLogGivesOnlyTheHeaderLine) {
  SampleRecords t;
  t.header.ownCall.assign("YU1 ABC");
  EXPECT_EQ(output::AdifText(t.Records(), "211226"),
            "Export from KALDERON ver 3.3\xE1 *** YU1 ABC *** 211226 <eoh>\r\n");
}

// The header is free text up to <eoh>, so a '<' in the call could be taken for the start of a tag.
// The closing bracket is harmless and stays.
TEST(Adif, OwnCallInTheHeaderLosesAnyOpeningAngleBracket) {
  SampleRecords t;
  t.header.ownCall.assign("<YU1<ABC>");
  std::string text = output::AdifText(t.Records(), "211226");
  EXPECT_EQ(text, "Export from KALDERON ver 3.3\xE1 *** YU1ABC> *** 211226 <eoh>\r\n");
  EXPECT_EQ(text.find('<'), text.find("<eoh>"));
}

// Dates are day, month, year. Years 91 to 99 belong to the 1900s and 00 to 90 to the 2000s, so
// 010190 becomes 20900101 but 010191 becomes 19910101.
TEST(Adif, DateGetsItsCenturyFromTheYear) {
  struct Case {
    const char* date;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"311299", "19991231"}, {"010100", "20000101"}, {"010190", "20900101"},
      {"010191", "19910101"}, {"150500", "20000515"}, {"150599", "19990515"},
  };
  SampleRecords t;
  for (const Case& c : cases) {
    AddContact(t, {c.date, "1200", "80", "YU7AA", "59", "59", "001", "NS", 2, 1, ""});
  }
  std::vector<std::vector<AdifField>> records =
      ParseRecords(output::AdifText(t.Records(), "211226"));
  ASSERT_EQ(records.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(FieldValue(records[i], "qso_date"), cases[i].expected) << cases[i].date;
    EXPECT_EQ(records[i][1].type, "d");
  }
}

TEST(Adif, EverySpecifierCarriesTheTrueLengthOfItsValue) {
  // Dates and times corrected by hand can be shorter than usual; a call or report may hold
  // blanks, which are squeezed out.
  SampleRecords t;
  // Lengths count what is written: "YU 7AA" becomes five characters and "5 9" two. The date "3112"
  // has no year digits, so "20", nothing, "12" and "31" give the six characters 201231.
  AddContact(t, {"3112", "93", "80", "YU 7AA", "5 9", "599", "001", "NS", 2, 1, ""});
  AddContact(t, {"", "", "40", "YT2BB", "", "5", "002", "", 2, 1, ""});
  AddContact(t, {"1", "2400", "40", "YT2BB", "59", "59", "003", "", 2, 1, ""});
  std::string text = output::AdifText(t.Records(), "211226");
  EXPECT_NE(text.find("<call:5>YU7AA <qso_date:6:d>201231 <time_on:2>93 <band:3>80m \r\n"
                      "<rst_sent:2>59 <rst_rcvd:3>599 <mode:3>SSB\r\n<eor>\r\n"),
            std::string::npos);
  // An empty date still gets its century, hence length 2, while an empty time or report is written
  // with length 0 and its field kept.
  EXPECT_NE(text.find("<qso_date:2:d>20 <time_on:0> <band:3>40m \r\n<rst_sent:0> <rst_rcvd:1>5 "),
            std::string::npos);
  std::vector<std::vector<AdifField>> records = ParseRecords(text);
  ASSERT_EQ(records.size(), 3u);
  for (const auto& record : records) {
    ASSERT_EQ(record.size(), 7u);
    EXPECT_EQ(FieldValue(record, "mode"), "SSB");
  }
  EXPECT_EQ(FieldValue(records[2], "qso_date"), "201");
  EXPECT_EQ(FieldValue(records[2], "time_on"), "2400");
}

}  // namespace
}  // namespace kal::test
