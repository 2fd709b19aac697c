#include "core/contest_header.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "console/console.h"
#include "core/district_table.h"
#include "platform/file_ops.h"
#include "platform/key_decoder.h"
#include "test_support.h"

namespace kal::core {
namespace {

namespace key = platform::key;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kKeyTab;
using test::AttrAt;
using test::CharAt;
using test::RowText;

class HeaderFormTest : public test::InTempDir {
 protected:
  test::TestApp t;
  App& app = t.app;

  void SetUp() override {
    InTempDir::SetUp();
    app.districts = BuiltInDistrictTable();
    app.run.logName = "TEST";
    app.run.logFileName = "TEST.LOG";
    app.run.parFileName = "TEST.PAR";
  }
  platform::HeadlessTerminal& keys() { return t.terminal; }
  // Runs the form until the key script runs out.
  void RunUntilScriptEnds() { EXPECT_THROW(EnterContestHeader(app), platform::ScriptExhausted); }
};

TEST_F(HeaderFormTest, DrawsFrameTitleLabelsAndFileNames) {
  RunUntilScriptEnds();
  EXPECT_EQ(
      RowText(app, 1), "╔" + [] {
        std::string s;
        for (int i = 0; i < 77; ++i) s += "═";
        return s;
      }() + "╗ ");
  EXPECT_EQ(CharAt(app, 1, 3), 0xCC);
  EXPECT_EQ(CharAt(app, 79, 3), 0xB9);
  EXPECT_EQ(CharAt(app, 40, 3), 0xCD);
  for (int row : {2, 4, 12, 20}) {
    EXPECT_EQ(CharAt(app, 1, row), 0xBA) << row;
    EXPECT_EQ(CharAt(app, 79, row), 0xBA) << row;
  }
  EXPECT_EQ(CharAt(app, 1, 21), 0xC8);
  EXPECT_EQ(CharAt(app, 79, 21), 0xBC);
  EXPECT_EQ(CharAt(app, 1, 22), ' ');
  EXPECT_EQ(AttrAt(app, 1, 1), 0x01);  // blue on black
  EXPECT_EQ(AttrAt(app, 79, 21), 0x01);

  EXPECT_EQ(RowText(app, 2, 19, 50), "KALDERON CONTEST LOG   ver. 3.3ß");
  EXPECT_EQ(AttrAt(app, 19, 2), 0x0B);
  const char* labels[] = {"C  A  L  L      :", "DISTRIKT        :", "OPERATOR        :",
                          "HOME ADRESS     :", "PORTABLE ADRESS :", "C L A S S       :"};
  for (int i = 0; i < 6; ++i) {
    const int row = 5 + 2 * i;
    EXPECT_EQ(RowText(app, row, 5, 21), labels[i]) << row;
    EXPECT_EQ(AttrAt(app, 5, row), 0x0F) << row;
  }
  EXPECT_EQ(RowText(app, 20, 5, 40), "FILE NAME  :  TEST.LOG  &  TEST.PAR ");
  EXPECT_EQ(AttrAt(app, 5, 20), 0x0C);
  // The call field is open: 14 blanks in light grey, the cursor at its start.
  EXPECT_EQ(AttrAt(app, 26, 5), 0x07);
  EXPECT_EQ(console::CursorColumn(app.console), 26);
  EXPECT_EQ(console::CursorRow(app.console), 5);
}

TEST_F(HeaderFormTest, UnknownDistrictIsEmptiedAndAskedAgain) {
  keys().Type("s59abc\r").Type("qq\r");
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(app, 5, 26, 31), "S59ABC");
  EXPECT_EQ(RowText(app, 7, 26, 32), "       ");
  EXPECT_EQ(console::CursorColumn(app.console), 26);
  EXPECT_EQ(console::CursorRow(app.console), 7);
}

TEST_F(HeaderFormTest, RestartShowsTheValuesAgain) {
  keys().Type("s59abc\rad\ro\rh\rp\r").Press(kKeyEnter).Press(key::kLeft);
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(app, 5, 26, 40), "S59ABC         ");  // the form again, call field open
  EXPECT_EQ(RowText(app, 7, 26, 40), "               ");  // later fields not drawn yet
  EXPECT_EQ(RowText(app, 15, 26, 51), "                          ");
  EXPECT_EQ(console::CursorRow(app.console), 5);
  EXPECT_TRUE(app.console.popupStack.empty());
}

TEST_F(HeaderFormTest, FullEntryWithRestartKeepsValuesAndWritesTheFile) {
  keys().Type("s59abc\r");                            // call
  keys().Type("qq\r").Type("adx12").Press(key::kUp);  // rejected, then ADX12 left with Up
  keys().Type("janez").Press(kKeyTab).Press(key::kUp).Press(kKeyEsc).Press(key::kDown);
  keys().Type("ljubljana").Press(kKeyTab).Type("\r");  // home stays open on Tab
  keys().Type("kum").Press(key::kUp);                  // portable: Up moves on
  keys().Type("c").Press(kKeyEnter);                   // category C
  keys().Press(key::kRight);                           // not Enter: the form again
  keys().Type("\r\r\r\r\r").Press(kKeyEsc);            // every field kept; Esc gives A
  keys().Type("\r");
  EnterContestHeader(app);
  EXPECT_EQ(app.header.ownCall, "S59ABC");
  EXPECT_EQ(app.header.ownDistrict, "ADX12");
  EXPECT_EQ(app.header.operatorName, "JANEZ");
  EXPECT_EQ(app.header.homeAddress, "LJUBLJANA");
  EXPECT_EQ(app.header.portableAddress, "KUM");
  EXPECT_EQ(app.header.category, "A");
  EXPECT_EQ(RowText(app, 15, 26, 51), "A       Enter to accept...");
  EXPECT_EQ(AttrAt(app, 26, 15), 0x07);
  EXPECT_EQ(test::ReadFileBytes("TEST.PAR"),
            "S59ABC\r\nADX12\r\nJANEZ\r\nLJUBLJANA\r\nKUM\r\nA\r\n0\r\nFALSE\r\nTRUE\r\n");
  EXPECT_EQ(app.run.workedTicks, 0);
  EXPECT_FALSE(app.run.dbaseOn);
  EXPECT_TRUE(app.run.chkOn);
}

// Letters typed on a UTF-8 keyboard, as the terminal's key decoder delivers them: a letter
// cp437 has is stored as its cp437 capital, one it lacks as its plain capital.
TEST_F(HeaderFormTest, LettersFromAUtf8KeyboardAreStoredAsCp437Capitals) {
  auto typeUtf8 = [this](std::string_view bytes) {
    while (!bytes.empty()) {
      platform::DecodedKey d = platform::DecodeKey(bytes, false);
      ASSERT_GE(d.length, 1u);
      if (d.kind == platform::DecodedKey::Kind::Key) keys().Press(d.key);
      bytes.remove_prefix(d.length);
    }
  };
  keys().Type("s59abc\rbc\r");
  typeUtf8(
      "\xC4\x8Cuk \xC5\xBD"
      "eljko M\xC3\xBC"
      "ller\r");  // Čuk Željko Müller
  typeUtf8(
      "\xC5\xA0"
      "etali\xC5\xA1"
      "te 1, \xC4\x90"
      "akovo\r");  // Šetalište 1, Đakovo
  typeUtf8(
      "Stra\xC3\x9F"
      "e \xC3\xA0 \xC3\xA9t\xC3\xA9\r");  // Straße à été
  keys().Type("b\r\r");
  EnterContestHeader(app);
  EXPECT_EQ(app.header.operatorName,
            "CUK ZELJKO M\x9A"
            "LLER");
  EXPECT_EQ(app.header.homeAddress, "SETALISTE 1, DAKOVO");
  EXPECT_EQ(app.header.portableAddress, "STRASSE A \x90T\x90");
  EXPECT_EQ(RowText(app, 9, 26, 42), "CUK ZELJKO MÜLLER");
  EXPECT_EQ(test::ReadFileBytes("TEST.PAR"),
            "S59ABC\r\nBC\r\nCUK ZELJKO M\x9A"
            "LLER\r\nSETALISTE 1, DAKOVO\r\n"
            "STRASSE A \x90T\x90\r\nB\r\n0\r\nFALSE\r\nTRUE\r\n");
}

TEST_F(HeaderFormTest, OperatorAndHomeStayOpenUntilEnterOrDown) {
  // Tab, Up and Esc re-open the operator field; its text is kept and overwritten from the start.
  keys().Type("a\rad\r").Type("xy").Press(kKeyTab).Type("z").Press(key::kUp).Press(kKeyEsc);
  RunUntilScriptEnds();
  EXPECT_EQ(RowText(app, 9, 26, 28), "ZY ");
  EXPECT_EQ(console::CursorRow(app.console), 9);
}

TEST_F(HeaderFormTest, CallAndPortableMoveOnWithUpOrEsc) {
  keys().Type("a").Press(kKeyEsc);    // call left with Esc: on to the district
  keys().Type("ad").Press(key::kUp);  // a known district left with Up: on to the operator
  keys().Type("o\r").Type("h\r").Type("p").Press(kKeyEsc);  // portable left with Esc
  RunUntilScriptEnds();
  // The category list is open with the bar on A.
  EXPECT_NE(RowText(app, 5, 60, 75).find(" CATEGORY "), std::string::npos);
  EXPECT_EQ(AttrAt(app, 64, 5), 0x0E);  // the title
  EXPECT_EQ(AttrAt(app, 60, 5), 0x0F);
  EXPECT_EQ(RowText(app, 6, 61, 74), "    * A *     ");
  EXPECT_EQ(RowText(app, 9, 61, 74), "    * D *     ");
  EXPECT_EQ(AttrAt(app, 65, 9), 0x07);
  EXPECT_EQ(AttrAt(app, 62, 6), 0x07 ^ 32);  // the bar, columns 2 to 13 of the interior
  EXPECT_EQ(RowText(app, 13, 26, 26), "P");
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
    test::TestApp run;
    run.app.districts = app.districts;
    run.app.run = app.run;
    run.terminal.Type("\r\r\r\r\r");
    for (auto k : c.keys) run.terminal.Press(k);
    run.terminal.Press(kKeyEnter);
    EnterContestHeader(run.app);
    EXPECT_EQ(run.app.header.category, c.category) << c.category;
  }
}

TEST_F(HeaderFormTest, ReadBackWhatTheFormWrote) {
  keys().Type("9a1a\rzz\rop\rhome\rport\rd").Press(kKeyEnter).Press(kKeyEnter);
  EnterContestHeader(app);
  test::TestApp next;
  next.app.run = app.run;
  next.app.run.dbaseOn = true;
  next.app.run.chkOn = false;
  next.app.run.workedTicks = 99;
  ReadParameterFile(next.app);
  EXPECT_EQ(next.app.header.ownCall, "9A1A");
  EXPECT_EQ(next.app.header.ownDistrict, "ZZ");
  EXPECT_EQ(next.app.header.portableAddress, "PORT");
  EXPECT_EQ(next.app.header.category, "D");
  EXPECT_EQ(next.app.run.workedTicks, 0);
  EXPECT_FALSE(next.app.run.dbaseOn);
  EXPECT_TRUE(next.app.run.chkOn);
}

class ParameterFileIo : public test::InTempDir {
 protected:
  test::TestApp t;
  App& app = t.app;
  void SetUp() override {
    InTempDir::SetUp();
    app.run.parFileName = "TEST.PAR";
  }
  int ErrorOf(void (*operation)(App&)) {
    return test::FatalErrorCode([&] { operation(app); });
  }
};

TEST_F(ParameterFileIo, QuitRewriteStoresTimeAndSwitches) {
  test::WriteFileBytes("TEST.PAR", "OLD CONTENTS THAT ARE LONGER THAN THE NEW ONES\r\n");
  app.header.ownCall.assign("S59ABC");
  app.header.category.assign("B");
  app.run.workedTicks = 12345;
  app.run.dbaseOn = true;
  app.run.chkOn = false;
  WriteParameterFile(app);
  EXPECT_EQ(test::ReadFileBytes("TEST.PAR"),
            "S59ABC\r\n\r\n\r\n\r\n\r\nB\r\n12345\r\nTRUE\r\nFALSE\r\n");
}

TEST_F(ParameterFileIo, FailuresEndWithTheirErrorNumbers) {
  EXPECT_EQ(ErrorOf(ReadParameterFile), platform::kErrorFileNotFound);
  test::WriteFileBytes("TEST.PAR", "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nlots\r\n");
  EXPECT_EQ(ErrorOf(ReadParameterFile), platform::kErrorInvalidNumber);
  std::filesystem::remove("TEST.PAR");
  std::filesystem::create_directory("TEST.PAR");
  EXPECT_EQ(ErrorOf(WriteParameterFile), platform::kErrorAccessDenied);
}

TEST_F(ParameterFileIo, ReadOnlyDirectoryRefusesTheRewrite) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: permissions are not enforced";
  test::WriteFileBytes("TEST.PAR", "KEPT\r\n");
  std::filesystem::permissions(
      dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(ErrorOf(WriteParameterFile), platform::kErrorAccessDenied);
  EXPECT_EQ(test::ReadFileBytes("TEST.PAR"), "KEPT\r\n");
}

}  // namespace
}  // namespace kal::core
