#include "screens/header_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/line_input.h"
#include "core/district_table.h"
#include "screen_support.h"

namespace kal::screens {
namespace {

namespace key = platform::key;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kKeyTab;
using test::AttrAt;
using test::CharAt;
using test::RowText;

// A new log's form: the built-in districts and the file names, on a screen of its own.
class HeaderFormTest : public ::testing::Test {
 protected:
  test::TestScreen t;
  core::ContestHeader header;
  const core::DistrictTable districts = core::BuiltInDistrictTable();

  platform::HeadlessTerminal& keys() { return t.terminal; }
  // The form with the header form's line input; what it returns becomes the header.
  void Enter() { header = EnterFormFor(t.console, header, districts); }
  // The header accepted; a form left without one fails the test.
  static core::ContestHeader EnterFormFor(console::Console& c, const core::ContestHeader& start,
                                          const core::DistrictTable& districts) {
    std::optional<core::ContestHeader> header =
        EnterContestHeader(c, start, districts, "TEST.LOG", "TEST.PAR");
    EXPECT_TRUE(header.has_value());
    return header.value_or(core::ContestHeader{});
  }
  // Runs the form until the key script runs out.
  void RunUntilScriptEnds() { EXPECT_THROW(Enter(), platform::ScriptExhausted); }
};

TEST_F(HeaderFormTest, DrawsFrameTitleLabelsAndFileNames) {
  RunUntilScriptEnds();
  EXPECT_EQ(
      RowText(t.console, 1), "╔" + [] {
        std::string s;
        for (int i = 0; i < 77; ++i) s += "═";
        return s;
      }() + "╗ ");
  EXPECT_EQ(CharAt(t.console, 1, 3), 0xCC);
  EXPECT_EQ(CharAt(t.console, 79, 3), 0xB9);
  EXPECT_EQ(CharAt(t.console, 40, 3), 0xCD);
  for (int row : {2, 4, 12, 20}) {
    EXPECT_EQ(CharAt(t.console, 1, row), 0xBA) << row;
    EXPECT_EQ(CharAt(t.console, 79, row), 0xBA) << row;
  }
  EXPECT_EQ(CharAt(t.console, 1, 21), 0xC8);
  EXPECT_EQ(CharAt(t.console, 79, 21), 0xBC);
  EXPECT_EQ(CharAt(t.console, 1, 22), ' ');
  EXPECT_EQ(AttrAt(t.console, 1, 1), 0x01);  // blue on black
  EXPECT_EQ(AttrAt(t.console, 79, 21), 0x01);

  EXPECT_EQ(RowText(t.console, 2, 19, 50), "KALDERON CONTEST LOG   ver. 3.3ß");
  EXPECT_EQ(AttrAt(t.console, 19, 2), 0x0B);
  const char* labels[] = {"C  A  L  L      :", "DISTRIKT        :", "OPERATOR        :",
                          "HOME ADRESS     :", "PORTABLE ADRESS :", "C L A S S       :"};
  for (int i = 0; i < 6; ++i) {
    const int row = 5 + 2 * i;
    EXPECT_EQ(RowText(t.console, row, 5, 21), labels[i]) << row;
    EXPECT_EQ(AttrAt(t.console, 5, row), 0x0F) << row;
  }
  EXPECT_EQ(RowText(t.console, 20, 5, 40), "FILE NAME  :  TEST.LOG  &  TEST.PAR ");
  EXPECT_EQ(AttrAt(t.console, 5, 20), 0x0C);
  // The call field is open: 14 blanks in light grey, the cursor at its start.
  EXPECT_EQ(AttrAt(t.console, 26, 5), 0x07);
  EXPECT_EQ(console::CursorColumn(t.console), 26);
  EXPECT_EQ(console::CursorRow(t.console), 5);
}

TEST_F(HeaderFormTest, UnknownDistrictIsEmptiedAndAskedAgain) {
  keys().Type("s59abc\r").Type("qq\r");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(t.console, 5, 26, 31), "S59ABC");
  EXPECT_EQ(RowText(t.console, 7, 26, 32), "       ");
  EXPECT_EQ(console::CursorColumn(t.console), 26);
  EXPECT_EQ(console::CursorRow(t.console), 7);
}

// While the district is asked the valid codes stand below the form, 25 to a row, and a
// refused code is named; once a code is taken the rows are blank again.
TEST_F(HeaderFormTest, TheDistrictCodesAreShownWhileTheDistrictIsAsked) {
  keys().Type("s59abc\r");
  RunUntilScriptEnds();
  std::string codes;
  for (int row = 22; row <= 25; ++row) codes += RowText(t.console, row, 2, 76);
  std::string expected;
  for (int k = 0; k < districts.districtCount; ++k)
    expected += std::string(districts.districtCode[static_cast<size_t>(k)].view()) + " ";
  expected.resize(codes.size(), ' ');
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(RowText(t.console, 7, 34, 55), "one of the codes below");
  EXPECT_EQ(AttrAt(t.console, 34, 7), 0x07);

  test::TestScreen refused;
  core::ContestHeader refusedHeader;
  refused.terminal.Type("s59abc\rqq\r");
  EXPECT_THROW(
      EnterContestHeader(refused.console, refusedHeader, districts, "TEST.LOG", "TEST.PAR"),
      platform::ScriptExhausted);
  EXPECT_EQ(RowText(refused.console, 7, 34, 77), "QQ is not a district: one of the codes below");
  EXPECT_EQ(AttrAt(refused.console, 34, 7), 0x0C);

  // A code as long as the field leaves no room for the whole hint (it once ended the program).
  test::TestScreen longCode;
  core::ContestHeader longCodeHeader;
  longCode.terminal.Type("s59abc\rjohnny\r");
  EXPECT_THROW(
      EnterContestHeader(longCode.console, longCodeHeader, districts, "TEST.LOG", "TEST.PAR"),
      platform::ScriptExhausted);
  EXPECT_EQ(RowText(longCode.console, 7, 34, 78), "JOHNNY is not a district: see below          ");

  test::TestScreen taken;
  core::ContestHeader takenHeader;
  taken.terminal.Type("s59abc\rbc\r");
  EXPECT_THROW(EnterContestHeader(taken.console, takenHeader, districts, "TEST.LOG", "TEST.PAR"),
               platform::ScriptExhausted);
  for (int row = 22; row <= 25; ++row)
    EXPECT_EQ(RowText(taken.console, row, 1, 80), std::string(80, ' '));
  EXPECT_EQ(RowText(taken.console, 7, 34, 78), std::string(45, ' '));
  EXPECT_EQ(console::CursorRow(taken.console), 9);  // on to the operator
}

TEST_F(HeaderFormTest, CtrlCOrCtrlDLeavesWithoutAHeader) {
  // In a field, in the CATEGORY box (after a letter too) and at the accept prompt.
  for (const std::string typed : {"s59\x03", "s59\rb\x04", "s59\rbc\ro\rh\rp\r\x03",
                                  "s59\rbc\ro\rh\rp\rc\x04", "s59\rbc\ro\rh\rp\rc\r\x03"}) {
    test::TestScreen run;
    core::ContestHeader runHeader;
    run.terminal.Type(typed);
    EXPECT_EQ(EnterContestHeader(run.console, runHeader, districts, "TEST.LOG", "TEST.PAR"),
              std::nullopt)
        << typed;
    EXPECT_EQ(RowText(run.console, 18, 5, 52), "Ctrl-C or Ctrl-D leaves without writing anything");
  }
}

TEST_F(HeaderFormTest, RestartShowsTheValuesAgain) {
  keys().Type("s59abc\rad\ro\rh\rp\r").Press(kKeyEnter).Press(key::kLeft);
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(t.console, 5, 26, 40), "S59ABC         ");  // the form again, call field open
  EXPECT_EQ(RowText(t.console, 7, 26, 40), "               ");  // later fields not drawn yet
  EXPECT_EQ(RowText(t.console, 15, 26, 51), "                          ");
  EXPECT_EQ(console::CursorRow(t.console), 5);
  EXPECT_TRUE(t.console.popupStack.empty());
}

TEST_F(HeaderFormTest, OperatorAndHomeStayOpenUntilEnterOrDown) {
  // Tab, Up and Esc re-open the operator field; its text is kept and overwritten from the start.
  keys().Type("a\rad\r").Type("xy").Press(kKeyTab).Type("z").Press(key::kUp).Press(kKeyEsc);
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(t.console, 9, 26, 28), "ZY ");
  EXPECT_EQ(console::CursorRow(t.console), 9);
}

TEST_F(HeaderFormTest, CallAndPortableMoveOnWithUpOrEsc) {
  keys().Type("a").Press(kKeyEsc);    // call left with Esc: on to the district
  keys().Type("ad").Press(key::kUp);  // a known district left with Up: on to the operator
  keys().Type("o\r").Type("h\r").Type("p").Press(kKeyEsc);  // portable left with Esc
  RunUntilScriptEnds();
  // The category list is open with the bar on A.
  EXPECT_NE(RowText(t.console, 5, 60, 75).find(" CATEGORY "), std::string::npos);
  EXPECT_EQ(AttrAt(t.console, 64, 5), 0x0E);  // the title
  EXPECT_EQ(AttrAt(t.console, 60, 5), 0x0F);
  EXPECT_EQ(RowText(t.console, 6, 61, 74), "    * A *     ");
  EXPECT_EQ(RowText(t.console, 9, 61, 74), "    * D *     ");
  EXPECT_EQ(AttrAt(t.console, 65, 9), 0x07);
  EXPECT_EQ(AttrAt(t.console, 62, 6), 0x07 ^ 32);  // the bar, columns 2 to 13 of the interior
  EXPECT_EQ(RowText(t.console, 13, 26, 26), "P");
}

TEST_F(HeaderFormTest, CategoryByLetterAndArrows) {
  struct Case {
    std::vector<platform::KeyCode> keys;
    std::string category;
  } cases[] = {{{'c', kKeyEnter}, "C"},
               {{key::kDown, key::kDown, key::kDown, key::kDown, kKeyEnter}, "D"},
               {{'D', key::kUp, kKeyEnter}, "C"},
               {{'b', kKeyEsc}, "A"},
               {{key::kUp, kKeyEnter}, "A"}};
  for (const auto& c : cases) {
    test::TestScreen run;
    core::ContestHeader runHeader;
    run.terminal.Type("\r\r\r\r\r");
    for (auto k : c.keys) run.terminal.Press(k);
    run.terminal.Press(kKeyEnter);
    runHeader = EnterFormFor(run.console, runHeader, districts);
    EXPECT_EQ(runHeader.category, c.category) << c.category;
  }
}

}  // namespace
}  // namespace kal::screens
