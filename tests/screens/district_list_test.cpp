#include "screens/district_list.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/common/concat.h"
#include "screen_support.h"

namespace kal::screens {
namespace {

using test::RowText;

// Entries "AA 1" to "BN 40".
core::DistrictTable FortyDistricts() {
  std::string file;
  for (int i = 1; i <= 40; ++i) {
    // The first letter changes after 26 entries: 27 gives 26 / 26 = 1 and 26 % 26 = 0, so "BA".
    file += static_cast<char>('A' + (i - 1) / 26);
    file += static_cast<char>('A' + (i - 1) % 26);
    file += platform::Concat(" ", std::to_string(i), "\r\n");
  }
  return core::ParseDistrictFile(file);
}

class DistrictListTest : public ::testing::Test {
 protected:
  test::TestScreen t;
  core::DistrictTable districts;
};

TEST_F(DistrictListTest, ListShowsNamesInColumnsOfNineteen) {
  districts = FortyDistricts();
  for (int col = 1; col <= 80; ++col) console::CellAt(t.console, col, 10).ch = '.';
  t.terminal.Press(platform::key::kUp).Type("x");
  console::SetTextColour(t.console, console::kBlack);
  ShowDistrictList(t.console, districts);
  EXPECT_EQ(t.terminal.KeysLeft(), 0u);  // the extended key's half and the typed-ahead x
  EXPECT_TRUE(t.console.popupStack.empty());
  EXPECT_EQ(RowText(t.console, 10), std::string(80, '.'));  // the screen is restored
  EXPECT_EQ(t.console.attr & 0x0F, 15);
}

TEST_F(DistrictListTest, ListPopupContents) {
  districts = FortyDistricts();
  EXPECT_THROW(ShowDistrictList(t.console, districts),
               platform::ScriptExhausted);  // waiting for the key
  EXPECT_NE(RowText(t.console, 3).find(" DISTRICT LIST "), std::string::npos);
  EXPECT_EQ(test::AttrAt(t.console, 2, 3), 11);
  // Interior starts at screen (3,4); entry i runs down, 19 to a column, columns 18 apart.
  EXPECT_EQ(RowText(t.console, 4, 3, 40), " AA 1              AT 20             B");
  EXPECT_EQ(RowText(t.console, 22, 3, 40),
            " AS 19             BL 38              ");  // entries 19, 38
  EXPECT_EQ(RowText(t.console, 5, 21, 27), " AU 21 ");
  EXPECT_EQ(RowText(t.console, 5, 39, 45), " BN 40 ");
  EXPECT_EQ(RowText(t.console, 6, 39, 45), "       ");
}

// The built-in list has no names: its 68 codes stand in their places, and it still waits.
TEST_F(DistrictListTest, BuiltInListShowsItsCodes) {
  districts = core::BuiltInDistrictTable();
  EXPECT_THROW(ShowDistrictList(t.console, districts), platform::ScriptExhausted);
  EXPECT_EQ(RowText(t.console, 4, 3, 10), " AA     ");
  EXPECT_EQ(RowText(t.console, 5, 3, 10), " AD     ");
  const std::string last(districts.districtCode[67].view());
  EXPECT_EQ(RowText(t.console, 14, 57, 60), " " + last + " ");  // entry 68: fourth column, 11th row
  EXPECT_EQ(RowText(t.console, 15, 57, 60), "    ");
  int shown = 0;
  for (int row = 4; row <= 22; ++row) {
    const std::string text = RowText(t.console, row, 3, 78);
    for (std::size_t at = text.find_first_not_of(' '); at != std::string::npos;
         at = text.find_first_not_of(' ', text.find(' ', at))) {
      ++shown;
    }
  }
  EXPECT_EQ(shown, 68);
}

}  // namespace
}  // namespace kal::screens
