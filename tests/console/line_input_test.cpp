#include "console/line_input.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "test_support.h"

namespace kal::console {
namespace {

namespace key = platform::key;
using test::RowText;

class LineInputTest : public ::testing::Test {
 protected:
  test::TestApp t;
  App& app = t.app;
  std::string text;
  bool changed = false;

  EditExit Run(int maxLength) { return LineInput(app.console, 10, 4, maxLength, text, changed); }
};

TEST_F(LineInputTest, ExitCodes) {
  struct Case {
    platform::KeyCode key;
    EditExit code;
  } cases[] = {{platform::kKeyEnter, kExitAccept},
               {platform::kKeyTab, kExitBack},
               {key::kUp, kExitReenter},
               {key::kDown, kExitKeepEditing},
               {platform::kKeyEsc, kExitCancel}};
  for (const auto& c : cases) {
    t.terminal.Press(c.key);
    text = "AB";
    EXPECT_EQ(Run(5), c.code) << c.key;
    EXPECT_EQ(text, "AB");
  }
}

TEST_F(LineInputTest, TakesAtMostMaxUpperCasedAndIgnoresCodes33To37) {
  t.terminal.Type("a!b\"#$%c d/eF\r");
  EXPECT_EQ(Run(5), kExitAccept);
  EXPECT_EQ(text, "ABC D");  // the sixth character and later do nothing
  EXPECT_EQ(RowText(app, 4, 10, 16), "ABC D  ");
  EXPECT_TRUE(changed);
}

TEST_F(LineInputTest, TakesCharactersUpTo168AndRefusesOthers) {
  t.terminal.Type("&\xA8\xA9\x01~\r");
  EXPECT_EQ(Run(10), kExitAccept);
  EXPECT_EQ(text, "&\xA8~");
}

// cp437 letters go in as capitals: the cp437 capital where there is one, else the plain one.
TEST_F(LineInputTest, Cp437LettersAreUpperCased) {
  struct Case {
    std::string typed;
    int maxLength;
    std::string text;
  } cases[] = {
      {"m\x81ller", 10, "M\x9ALLER"},                // ü: Ü
      {"\x87\x84\x94\xA4", 10, "\x80\x8E\x99\xA5"},  // ç ä ö ñ: Ç Ä Ö Ñ
      {"\x85\x8A\xA2", 10, "AEO"},                   // à è ó have no cp437 capital
      {"a\xE1"
       "b",
       10, "ASSB"},          // ß: SS
      {"ab\xE1", 3, "ABS"},  // the second S does not fit
  };
  for (const Case& c : cases) {
    t.terminal.Type(c.typed).Press(platform::kKeyEnter);
    text.clear();
    EXPECT_EQ(Run(c.maxLength), kExitAccept);
    EXPECT_EQ(text, c.text) << c.typed;
  }
}

TEST_F(LineInputTest, ShowsBlanksForAnEmptyTextAndLeavesTheFlagAloneWithoutTyping) {
  for (int col = 10; col <= 14; ++col) CellAt(app.console, col, 4).ch = 'x';
  t.terminal.Press(key::kLeft).Press(key::kRight).Press(platform::kKeyBackspace).Press(key::kDel);
  t.terminal.Press(platform::kKeyEnter);
  EXPECT_EQ(Run(4), kExitAccept);
  EXPECT_EQ(RowText(app, 4, 10, 14), "    x");
  EXPECT_FALSE(changed);
  EXPECT_TRUE(text.empty());
}

TEST_F(LineInputTest, ReplacesAtTheCursorAndAppendsAtTheEnd) {
  text = "1200";
  // Right, then a character replaces the second one; the cursor moves on after it.
  t.terminal.Press(key::kRight).Type("3").Type("5").Press(platform::kKeyEnter);
  EXPECT_EQ(Run(5), kExitAccept);
  EXPECT_EQ(text, "1350");
  EXPECT_EQ(RowText(app, 4, 10, 14), "1350 ");
}

TEST_F(LineInputTest, FullTextTakesNoCharacterEvenInTheMiddle) {
  text = "ABCDE";
  t.terminal.Type("X\r");
  EXPECT_EQ(Run(5), kExitAccept);
  EXPECT_EQ(text, "ABCDE");
  EXPECT_FALSE(changed);
}

TEST_F(LineInputTest, BackspaceRemovesTheLastCharacterWhereverTheCursorIs) {
  text = "PA0ABC";
  t.terminal.Press(platform::kKeyBackspace).Type("Z").Press(platform::kKeyEnter);
  EXPECT_EQ(Run(8), kExitAccept);
  EXPECT_EQ(text, "PA0ABZ");  // after Backspace the cursor stands after the text
  EXPECT_EQ(RowText(app, 4, 10, 17), "PA0ABZ  ");
}

TEST_F(LineInputTest, DelRemovesTheCharacterAtTheCursorAndClearsTheOldEnd) {
  text = "12345";
  t.terminal.Press(key::kRight).Press(key::kDel).Press(key::kDel).Type("9\r");
  EXPECT_EQ(Run(5), kExitAccept);
  EXPECT_EQ(text, "195");
  EXPECT_EQ(RowText(app, 4, 10, 14), "195  ");
}

TEST_F(LineInputTest, CursorFollowsThePosition) {
  text = "ABC";
  t.terminal.Press(key::kRight).Press(key::kRight).Press(key::kLeft);
  EXPECT_THROW(Run(5), platform::ScriptExhausted);
  EXPECT_EQ(CursorColumn(app.console), 11);
  EXPECT_EQ(CursorRow(app.console), 4);
}

TEST_F(LineInputTest, RightStopsAtTheLastColumn) {
  text.assign(1, '5');  // not `text = "5"`: GCC 12 warns falsely (-Wrestrict) on it here
  // Right as far as it goes, then a character is appended at the end of the text.
  for (int i = 0; i < 6; ++i) t.terminal.Press(key::kRight);
  t.terminal.Type("9\r");
  EXPECT_EQ(Run(3), kExitAccept);
  EXPECT_EQ(text, "59");
}

}  // namespace
}  // namespace kal::console
