/*
 * Drives the contest header form with scripted keys and checks that the header, the screen and
 * TEST.PAR agree. The keys are queued first, since EnterContestHeader takes them all in one call
 * and writes the file before it returns. The file is nine CRLF lines known by position: five text
 * fields, the category, the worked ticks and the two switches. Other tests call the reader and the
 * writer directly.
 */
#include "control/parameter_file.h"

#include <gtest/gtest.h>

#include <string>

#include "control/app.h"
#include "platform/terminal/key_decoder.h"
#include "screens/new_log_fixture.h"
#include "test_support.h"

namespace kal::control {
namespace {

namespace key = platform::key;
using platform::kKeyEnter;
using platform::kKeyEsc;
using platform::kKeyTab;
using test::AttrAt;
using test::CharAt;
using test::RowText;

class NewHeaderTest : public test::NewLogTest {};

TEST_F(NewHeaderTest, FullEntryWithRestartKeepsValuesAndWritesTheFile) {
  keys().Type("s59abc\r");                            // call
  keys().Type("qq\r").Type("adx12").Press(key::kUp);  // rejected, then ADX12 left with Up
  keys().Type("janez").Press(kKeyTab).Press(key::kUp).Press(kKeyEsc).Press(key::kDown);
  keys().Type("ljubljana").Press(kKeyTab).Type("\r");  // home stays open on Tab
  keys().Type("kum").Press(key::kUp);                  // portable: Up moves on
  keys().Type("c").Press(kKeyEnter);                   // category C
  keys().Press(key::kRight);                           // not Enter: the form again
  // Five Enters pass the call, district, operator, home and portable fields unchanged; Esc then
  // turns the category from C to A, and the Enter queued next accepts the form.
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
  EXPECT_EQ(app.workedTime.ticks, 0);
  EXPECT_FALSE(app.switches.dbaseOn);
  EXPECT_TRUE(app.switches.chkOn);
}

// Letters typed on a UTF-8 keyboard, as the terminal's key decoder delivers them: a letter
// cp437 has is stored as its cp437 capital, one it lacks as its plain capital.
TEST_F(NewHeaderTest, LettersFromAUtf8KeyboardAreStoredAsCp437Capitals) {
  auto typeUtf8 = [this](std::string_view bytes) {
    while (!bytes.empty()) {
      platform::DecodedKey d = platform::DecodeKey(bytes, false);
      // A length of 0 would never shrink the view and the loop would not end. The assertion leaves
      // only this lambda, not the test.
      ASSERT_GE(d.length, 1u);
      if (d.kind == platform::DecodedKey::Kind::Key) keys().Press(d.key);
      bytes.remove_prefix(d.length);
    }
  };
  keys().Type("s59abc\rbc\r");
  // The literals are split because a hex escape takes in every hex digit that follows: \xBD
  // straight before "eljko" would swallow the e.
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
  // One letter can become two, as ß gives SS. cp437 has à but no capital for it, so a plain A is
  // stored, while é becomes its capital, byte 0x90.
  EXPECT_EQ(app.header.portableAddress, "STRASSE A \x90T\x90");
  EXPECT_EQ(RowText(app, 9, 26, 42), "CUK ZELJKO MÜLLER");
  EXPECT_EQ(test::ReadFileBytes("TEST.PAR"),
            "S59ABC\r\nBC\r\nCUK ZELJKO M\x9A"
            "LLER\r\nSETALISTE 1, DAKOVO\r\n"
            "STRASSE A \x90T\x90\r\nB\r\n0\r\nFALSE\r\nTRUE\r\n");
}

TEST_F(NewHeaderTest, ReadBackWhatTheFormWrote) {
  keys().Type("9a1a\rzz\rop\rhome\rport\rd").Press(kKeyEnter).Press(kKeyEnter);
  EnterContestHeader(app);
  test::TestApp next;
  next.app.slot = app.slot;
  next.app.switches = app.switches;
  next.app.workedTime = app.workedTime;
  next.app.names = app.names;
  next.app.started = app.started;
  // Set to the opposite of what the file holds (0, FALSE, TRUE), so the checks pass only if
  // reading overwrites them. The header is not copied either.
  next.app.switches.dbaseOn = true;
  next.app.switches.chkOn = false;
  next.app.workedTime.ticks = 99;
  ReadParameterFile(next.app);
  EXPECT_EQ(next.app.header.ownCall, "9A1A");
  EXPECT_EQ(next.app.header.ownDistrict, "ZZ");
  EXPECT_EQ(next.app.header.portableAddress, "PORT");
  EXPECT_EQ(next.app.header.category, "D");
  EXPECT_EQ(next.app.workedTime.ticks, 0);
  EXPECT_FALSE(next.app.switches.dbaseOn);
  EXPECT_TRUE(next.app.switches.chkOn);
}

TEST_F(NewHeaderTest, QuitRewriteStoresTimeAndSwitches) {
  // The old file has 48 bytes and the new one 39, so a rewrite that did not truncate would leave 9
  // stale bytes at the end.
  test::WriteFileBytes("TEST.PAR", "OLD CONTENTS THAT ARE LONGER THAN THE NEW ONES\r\n");
  app.header.ownCall.assign("S59ABC");
  app.header.category.assign("B");
  app.workedTime.ticks = 12345;
  app.switches.dbaseOn = true;
  app.switches.chkOn = false;
  WriteParameterFile(app);
  // Empty fields still get their own line, which keeps the category on the sixth.
  EXPECT_EQ(test::ReadFileBytes("TEST.PAR"),
            "S59ABC\r\n\r\n\r\n\r\n\r\nB\r\n12345\r\nTRUE\r\nFALSE\r\n");
}

}  // namespace
}  // namespace kal::control
