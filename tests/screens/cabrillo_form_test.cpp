#include "screens/cabrillo_form.h"

#include <gtest/gtest.h>

#include "screen_support.h"

namespace kal::screens {
namespace {

using platform::kKeyBackspace;
using platform::kKeyEnter;
using test::RowText;

class CabrilloFormTest : public ::testing::Test {
 protected:
  test::TestScreen t;
  void Erase(int n) {
    for (int i = 0; i < n; ++i) t.terminal.Press(kKeyBackspace);
  }
};

TEST_F(CabrilloFormTest, EnterTakesWhatIsOffered) {
  t.terminal.Press(kKeyEnter).Press(kKeyEnter).Press(kKeyEnter);
  core::CabrilloSettings s = AskCabrilloSettings(t.console, {"QRP", "S59ABC", "OP@EXAMPLE.SI"});
  EXPECT_EQ(s.power, "QRP");
  EXPECT_EQ(s.operators, "S59ABC");
  EXPECT_EQ(s.email, "OP@EXAMPLE.SI");
  EXPECT_TRUE(t.console.popupStack.empty());

  test::TestScreen fresh;
  fresh.terminal.Press(kKeyEnter).Press(kKeyEnter).Press(kKeyEnter);
  EXPECT_EQ(AskCabrilloSettings(fresh.console, {}).power, "LOW");  // nothing remembered yet
}

TEST_F(CabrilloFormTest, PowerIsPickedByLetterAndTypedValuesAreChecked) {
  t.terminal.Type("h").Press(kKeyEnter);
  Erase(6);
  t.terminal.Type("jovan").Press(kKeyEnter);  // a name, no call sign: refused
  Erase(5);
  t.terminal.Type("s51a  @s59abc").Press(kKeyEnter);
  t.terminal.Type("op").Press(kKeyEnter);  // no address: refused
  Erase(2);
  t.terminal.Press(kKeyEnter);  // the e-mail may stay empty
  core::CabrilloSettings s = AskCabrilloSettings(t.console, {"QRP", "S59ABC", ""});
  EXPECT_EQ(s.power, "HIGH");
  EXPECT_EQ(s.operators, "S51A @S59ABC");
  EXPECT_EQ(s.email, "");
}

TEST_F(CabrilloFormTest, ARefusedValueIsSaidAndAskedAgain) {
  t.terminal.Press(kKeyEnter).Type("x").Press(kKeyEnter);
  EXPECT_THROW(AskCabrilloSettings(t.console, {"LOW", "", ""}), platform::ScriptExhausted);
  EXPECT_NE(RowText(t.console, 8).find(" CABRILLO "), std::string::npos);
  EXPECT_NE(RowText(t.console, 16).find("Call signs only, e.g. S51A @S50B"), std::string::npos);
  EXPECT_EQ(RowText(t.console, 9, 17, 32), "CATEGORY-POWER :");
  EXPECT_EQ(RowText(t.console, 13, 35, 35), "X");  // the refused text stays there to be corrected
}

// Up in a text field goes back to the one above it; the form closes only after EMAIL.
TEST_F(CabrilloFormTest, UpGoesBackToTheFieldAbove) {
  t.terminal.Press(kKeyEnter).Press(kKeyEnter).Press(platform::key::kUp);  // EMAIL to OPERATORS
  Erase(6);
  t.terminal.Type("s51a").Press(kKeyEnter).Press(kKeyEnter);
  core::CabrilloSettings s = AskCabrilloSettings(t.console, {"QRP", "S59ABC", "A@B.SI"});
  EXPECT_EQ(s.operators, "S51A");
  EXPECT_EQ(s.email, "A@B.SI");
  EXPECT_TRUE(t.console.popupStack.empty());
}

// The category shows what the file will say: from the operators, or, for a station of several
// transmitters, from them.
TEST_F(CabrilloFormTest, TheCategoryIsTheOneTheFileWillHave) {
  const struct {
    std::size_t transmitters;
    std::string operators, shown;
  } cases[] = {{1, "S51A", "SINGLE-OP (from OPERATORS)"},
               {1, "S51A S51B", "MULTI-OP (from OPERATORS)"},
               {2, "S51A", "MULTI-OP, TWO (2 TX)"},
               {3, "S51A", "MULTI-OP, UNLIMITED (3 TX)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    test::TestScreen run;
    run.terminal.Press(kKeyEnter);
    EXPECT_THROW(AskCabrilloSettings(run.console, {"LOW", c.operators, ""}, c.transmitters),
                 platform::ScriptExhausted);
    EXPECT_EQ(RowText(run.console, 15, 35, 34 + static_cast<int>(c.shown.size())), c.shown);
  }
}

}  // namespace
}  // namespace kal::screens
