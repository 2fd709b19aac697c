#include "core/district_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/concat.h"
#include "test_support.h"

namespace kal::core {
namespace {

std::string Codes(const DistrictTable& t) {
  std::string out;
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
  DistrictTable t = ParseDistrictFile("AD one\nBC two\r\n C three\rXX");
  EXPECT_EQ(Codes(t), "AD,BC, C,XX");
  EXPECT_EQ(t.districtName[2], " C three");
}

TEST(DistrictTable, EntriesBeyondOneHundredAreIgnored) {
  std::string file;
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
  for (const auto& c : cases) EXPECT_EQ(IsUnknownDistrict(t, c.text), c.unknown) << c.text;
}

}  // namespace
}  // namespace kal::core

namespace kal::core {
namespace {

using test::RowText;

// Entries "AA 1" to "BN 40".
DistrictTable FortyDistricts() {
  std::string file;
  for (int i = 1; i <= 40; ++i) {
    file += static_cast<char>('A' + (i - 1) / 26);
    file += static_cast<char>('A' + (i - 1) % 26);
    file += platform::Concat(" ", std::to_string(i), "\r\n");
  }
  return ParseDistrictFile(file);
}

class DistrictFileTest : public test::InTempDir {
 protected:
  test::TestApp t;
  App& app = t.app;
};

TEST_F(DistrictFileTest, LoadsDistrDatOrFallsBackToTheBuiltInList) {
  LoadDistrictTable(app);
  EXPECT_EQ(app.districts.districtCount, 68);
  EXPECT_FALSE(IsUnknownDistrict(app.districts, "VT"));

  test::WriteFileBytes("DISTR.DAT", "QQ upper-case name is another file\r\n");
  LoadDistrictTable(app);
  EXPECT_EQ(app.districts.districtCount, 68);  // only "distr.dat" counts

  test::WriteFileBytes("distr.dat", "* one entry\r\nQQ QUEEN'S QUARTER\r\n");
  app.districts = BuiltInDistrictTable();
  LoadDistrictTable(app);
  EXPECT_EQ(app.districts.districtCount, 1);
  EXPECT_FALSE(IsUnknownDistrict(app.districts, "QQ"));
  EXPECT_TRUE(IsUnknownDistrict(app.districts, "AA"));  // nothing left of the built-in list
}

TEST_F(DistrictFileTest, ListShowsNamesInColumnsOfNineteen) {
  app.districts = FortyDistricts();
  for (int col = 1; col <= 80; ++col) console::CellAt(app.console, col, 10).ch = '.';
  t.terminal.Press(platform::key::kUp).Type("x");
  console::SetTextColour(app.console, console::kBlack);
  ShowDistrictList(app);
  EXPECT_EQ(t.terminal.KeysLeft(), 0u);  // the extended key's half and the typed-ahead x
  EXPECT_TRUE(app.console.popupStack.empty());
  EXPECT_EQ(RowText(app, 10), std::string(80, '.'));  // the screen is restored
  EXPECT_EQ(app.console.attr & 0x0F, 15);
}

TEST_F(DistrictFileTest, ListPopupContents) {
  app.districts = FortyDistricts();
  EXPECT_THROW(ShowDistrictList(app), platform::ScriptExhausted);  // waiting for the key
  EXPECT_NE(RowText(app, 3).find(" DISTRICT LIST "), std::string::npos);
  EXPECT_EQ(test::AttrAt(app, 2, 3), 11);
  // Interior starts at screen (3,4); entry i runs down, 19 to a column, columns 18 apart.
  EXPECT_EQ(RowText(app, 4, 3, 40), " AA 1              AT 20             B");
  EXPECT_EQ(RowText(app, 22, 3, 40), " AS 19             BL 38              ");  // entries 19, 38
  EXPECT_EQ(RowText(app, 5, 21, 27), " AU 21 ");
  EXPECT_EQ(RowText(app, 5, 39, 45), " BN 40 ");
  EXPECT_EQ(RowText(app, 6, 39, 45), "       ");
}

TEST_F(DistrictFileTest, BuiltInListShowsABlankPopupAndStillWaits) {
  app.districts = BuiltInDistrictTable();
  EXPECT_THROW(ShowDistrictList(app), platform::ScriptExhausted);
  for (int row = 4; row <= 22; ++row) EXPECT_EQ(RowText(app, row, 3, 78), std::string(76, ' '));
}

}  // namespace
}  // namespace kal::core
