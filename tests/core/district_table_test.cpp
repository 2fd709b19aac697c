/*
 * Checks the table of two-letter district codes: the built-in list, the parsing of a district
 * file, the lookup of typed text, and the choice between file and built-in list. Codes and names
 * sit in parallel slots filled from the front, with districtCount telling how many are in use. The
 * unused slots stay empty, and that affects how the lookup treats empty text.
 */
#include "core/district_table.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace kal::core {
namespace {

std::string Codes(const DistrictTable& t) {
  std::string out;
  // Joins only the slots in use, in table order, so one comparison checks codes, order and count
  // together.
  for (int i = 0; i < t.districtCount; ++i) {
    if (i > 0) out += ",";
    out += t.districtCode[static_cast<std::size_t>(i)].str();
  }
  return out;
}

TEST(DistrictTable, BuiltInListHasItsSixtyEightCodesInOrder) {
  DistrictTable t = BuiltInDistrictTable();
  EXPECT_EQ(t.districtCount, 68);
  EXPECT_EQ(Codes(t),
            "AA,AD,AJ,AX,BC,BL,CC,CV,DA,FS,HB,HF,HJ,HS,HZ,JC,JR,JU,KB,KE,KT,KZ,LH,LS,ND,NV,PA,"
            "PC,PN,PX,RA,RE,RZ,SN,TF,TL,TS,TV,UA,UC,UE,UN,UR,UX,VD,VX,XA,XD,XK,XN,XR,XV,YA,YE,"
            "YN,YT,YU,YZ,ZE,ZF,ZP,ZS,ZT,ZX,ZY,SC,ZZ,VT");
  for (const auto& name : t.districtName) EXPECT_TRUE(name.empty());
  for (int i = 68; i < kDistrictSlots; ++i) EXPECT_TRUE(t.districtCode[i].empty());
}

TEST(DistrictTable, FileWithCommentsShortLinesAndLongNames) {
  DistrictTable t =
      ParseDistrictFile(test::ReadFileBytes(std::string(KALDERON_FIXTURES) + "/distr.dat"));
  ASSERT_EQ(t.districtCount, 4);
  EXPECT_EQ(Codes(t), "AD,bc,HB,ZZ");
  EXPECT_EQ(t.districtName[0], "AD ADLESICI");
  EXPECT_EQ(t.districtName[1], "bc lower case code");
  EXPECT_EQ(t.districtName[2], "HB HORJUL AND BOROVN");  // first 20 characters
  EXPECT_EQ(t.districtName[3], "ZZ");
  EXPECT_TRUE(IsUnknownDistrict(t, "BC"));  // a lower-case entry never matches typed text
  EXPECT_FALSE(IsUnknownDistrict(t, "bc"));
}

TEST(DistrictTable, LineEndsOfAnyKindAndCodesStoredAsRead) {
  // The lines end in LF, CR LF, CR and nothing at all. The third starts with a blank, which is
  // kept as the first character of its code.
  DistrictTable t = ParseDistrictFile("AD one\nBC two\r\n C three\rXX");
  EXPECT_EQ(Codes(t), "AD,BC, C,XX");
  EXPECT_EQ(t.districtName[2], " C three");
}

TEST(DistrictTable, EntriesBeyondOneHundredAreIgnored) {
  std::string file;
  // The 150 codes run AA, AB and so on without repeats. Entry 99 counted from 0 has 99 / 26 = 3
  // and 99 % 26 = 21, which gives DV; DW would be the next.
  for (int i = 0; i < 150; ++i) {
    file += static_cast<char>('A' + i / 26 % 26);
    file += static_cast<char>('A' + i % 26);
    file += " place\r\n";
  }
  DistrictTable t = ParseDistrictFile(file);
  EXPECT_EQ(t.districtCount, 100);
  EXPECT_EQ(t.districtCode[99], "DV");
  EXPECT_TRUE(IsUnknownDistrict(t, "DW"));  // entry 101
  EXPECT_TRUE(IsUnknownDistrict(t, ""));    // every slot in use: the empty text is unknown
}

TEST(DistrictTable, UnknownDistrictComparesTheFirstTwoCharacters) {
  DistrictTable t = BuiltInDistrictTable();
  struct Case {
    const char* text;
    bool unknown;
  } cases[] = {{"UC", false},
               {"SC", false},
               {"ZZ", false},
               {"VT", false},
               {"QQ", true},
               {"AA", false},
               {"ADXYZ", false},
               {"", false},  // an empty slot matches while fewer
                             // than 100 are in use
               {"A", true},
               {"ad", true},
               {"\xFE\xFE", true}};
  // Longer text is cut to two characters, so ADXYZ is looked up as AD. A single A is not padded or
  // matched as a prefix, and case counts.
  for (const auto& c : cases) EXPECT_EQ(IsUnknownDistrict(t, c.text), c.unknown) << c.text;
}

class DistrictFileTest : public test::InTempDir {};

TEST_F(DistrictFileTest, LoadsDistrDatOrFallsBackToTheBuiltInList) {
  // No district file exists yet in the fresh directory, so this gives the built-in list.
  DistrictTable table = LoadDistrictTable(kDistrictFile);
  EXPECT_EQ(table.districtCount, 68);
  EXPECT_FALSE(IsUnknownDistrict(table, "VT"));

  // This step needs a file system that tells upper case from lower case in names.
  test::WriteFileBytes("DISTR.DAT", "QQ upper-case name is another file\r\n");
  table = LoadDistrictTable(kDistrictFile);
  EXPECT_EQ(table.districtCount, 68);  // only "distr.dat" counts

  // The line starting with an asterisk is a comment and takes no slot.
  test::WriteFileBytes("distr.dat", "* one entry\r\nQQ QUEEN'S QUARTER\r\n");
  table = LoadDistrictTable(kDistrictFile);
  EXPECT_EQ(table.districtCount, 1);
  EXPECT_FALSE(IsUnknownDistrict(table, "QQ"));
  EXPECT_TRUE(IsUnknownDistrict(table, "AA"));  // nothing left of the built-in list
}

}  // namespace
}  // namespace kal::core
