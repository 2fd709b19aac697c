#include "screens/help_page.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/common/cp437.h"
#include "screen_support.h"

namespace kal::screens {
namespace {

using platform::kKeyEsc;
namespace key = platform::key;
using test::AttrAt;
using test::RowText;

constexpr int kTextColumn = 7;  // interior column 6 of the whole-screen pop-up

TEST(HelpTextTest, HoldsTheTableAndAVersionLineWithTheNewerCommandsAndTheVoiceKeyerBelowThem) {
  const auto& text = HelpText();
  ASSERT_EQ(text.size(), 79u);
  EXPECT_EQ(text[0], "  C O M M A N D S" + std::string(33, ' ') + "ESC,\x18,\x19");
  EXPECT_EQ(text[1], " =================");
  EXPECT_EQ(text[7], "ADIF            -  convert contest log to ADIF(export)");
  EXPECT_EQ(text[8], "PRINTLOG        -  log-print procedure");
  EXPECT_EQ(text[13], "");
  EXPECT_EQ(text[14], "  K E Y S");
  EXPECT_EQ(text[20], "Alt-F8             -  wipe QSO or mark as \"unvalid\"");
  EXPECT_EQ(text[32], "+ (at line end)    -  write QSO");
  EXPECT_EQ(text[33], "");
  ASSERT_FALSE(text[34].empty());
  EXPECT_NE(text[34].front(), ' ');
  EXPECT_EQ(text[35], "");
  EXPECT_EQ(text[36], "  M O R E   C O M M A N D S");
  EXPECT_EQ(text[38].substr(0, 19), "CABRILLO        -  ");
  EXPECT_EQ(text[39].substr(0, 19), "CHECKLOG        -  ");
  EXPECT_EQ(text[40].substr(0, 19), "RATE (Alt-R)    -  ");
  EXPECT_EQ(text[41].substr(0, 19), "TIME (Alt-T)    -  ");
  for (const auto& line : text) EXPECT_LE(line.size(), 70u) << line;
  // The voice keyer's lines follow, so that nothing above them moves.
  EXPECT_EQ(text[43], "  V O I C E   K E Y E R");
  EXPECT_EQ(text[45], "F1,F2,F3,F4        -  play CQ / EXCH / TU / MYCALL .WAV on the air");
  EXPECT_EQ(text[46], "Shift-F1..F8       -  play MSG5.WAV .. MSG12.WAV on the air");
  EXPECT_EQ(text[50], "PLAY1..PLAY12      -  listen to message 1..12, radio not keyed");
  // Then the band commands for a desktop that keeps Alt-F1 / Alt-F2.
  EXPECT_EQ(text[54], "  B A N D   A N D   R A D I O   C O M M A N D S");
  EXPECT_EQ(text[56].substr(0, 19), "80M             -  ");
  EXPECT_EQ(text[57].substr(0, 19), "40M             -  ");
  // Then the station network.
  EXPECT_EQ(text[62], "  N E T W O R K   C O M M A N D S");
  EXPECT_EQ(text[64].substr(0, 19), "TALK (Alt-K)    -  ");
  // Then the keys of the entry line the older lines leave out.
  EXPECT_EQ(text[66], "  M O R E   K E Y S");
  EXPECT_EQ(text[68].substr(0, 22), "Up,Down            -  ");
  // Then the contest recording.
  EXPECT_EQ(text[74].substr(0, 23), "  R E C O R D I N G   C");
  EXPECT_EQ(text[76].substr(0, 22), "Alt-L              -  ");
  // The program never sets the computer's clock.
  EXPECT_EQ(text[19], "Alt-F / Alt-T      -  QSO DATE and TIME edit / program TIME, DATE");
}

class ShowHelpTest : public ::testing::Test {
 protected:
  test::TestScreen t;

  // Runs the page on the script and stops where the script ends (the page still open).
  void RunUntilScriptEnds() { EXPECT_THROW(ShowHelp(t.console), platform::ScriptExhausted); }
  // The text on interior row `row` (screen row row + 1), from the text column.
  std::string Shown(int row) { return RowText(t.console, row + 1, kTextColumn, 76); }
  std::string Expected(size_t line) {
    std::string s = HelpText()[line];
    return platform::Cp437ToUtf8(s + std::string(70 - s.size(), ' '));
  }
};

TEST_F(ShowHelpTest, ShowsTheFirst23LinesInHeadingAndTextColours) {
  RunUntilScriptEnds();
  EXPECT_NE(RowText(t.console, 1).find(" H E L P "), std::string::npos);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(Shown(row), Expected(row - 1)) << row;
  EXPECT_EQ(AttrAt(t.console, kTextColumn, 2), 0x1B);   // " C O M M A N D S": light cyan on blue
  EXPECT_EQ(AttrAt(t.console, kTextColumn, 4), 0x1E);   // "MEM ...": yellow on blue
  EXPECT_EQ(AttrAt(t.console, kTextColumn, 16), 0x1B);  // "  K E Y S"
}

TEST_F(ShowHelpTest, ScrollsOneLinePerArrowWithinTheText) {
  struct Case {
    int ups, downs, firstLine;
  };
  // The last page starts 23 lines before the end; more Down keys stay there.
  const int lastTop = static_cast<int>(HelpText().size()) - 23;
  for (Case k : {Case{3, 0, 0}, Case{0, 1, 1}, Case{0, 13, 13}, Case{0, lastTop + 14, lastTop},
                 Case{1, lastTop + 14, lastTop - 1}}) {
    test::TestScreen run;
    for (int i = 0; i < k.downs; ++i) run.terminal.Press(key::kDown);
    for (int i = 0; i < k.ups; ++i) run.terminal.Press(key::kUp);
    EXPECT_THROW(ShowHelp(run.console), platform::ScriptExhausted);
    std::string s = HelpText()[static_cast<size_t>(k.firstLine)];
    EXPECT_EQ(RowText(run.console, 2, kTextColumn, 76),
              platform::Cp437ToUtf8(s + std::string(70 - s.size(), ' ')))
        << k.ups << " up, " << k.downs << " down";
  }
}

TEST_F(ShowHelpTest, TwelveLinesDownEndWithTheVersionLineAndTheLastPageWithTheNewerCommands) {
  for (int i = 0; i < 12; ++i) t.terminal.Press(key::kDown);
  RunUntilScriptEnds();
  EXPECT_EQ(Shown(23), Expected(34));
  EXPECT_EQ(AttrAt(t.console, kTextColumn, 24), 0x1E);

  test::TestScreen run;
  for (size_t i = 0; i < HelpText().size(); ++i) run.terminal.Press(key::kDown);
  EXPECT_THROW(ShowHelp(run.console), platform::ScriptExhausted);
  std::string last = HelpText().back();
  EXPECT_EQ(RowText(run.console, 24, kTextColumn, 76),
            platform::Cp437ToUtf8(last + std::string(70 - last.size(), ' ')));
}

TEST_F(ShowHelpTest, EscClosesAtAnyPositionAndRestoresTheScreen) {
  for (int i = 0; i < 2000; ++i) {
    t.console.cells[static_cast<size_t>(i)] =
        platform::Cell{static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i % 100)};
  }
  auto before = t.console.cells;
  t.terminal.Press(key::kDown).Press(key::kDown).Type("x").Press(kKeyEsc).Type("z");
  ShowHelp(t.console);
  EXPECT_EQ(t.console.cells, before);
  EXPECT_TRUE(t.console.popupStack.empty());
  EXPECT_EQ(t.terminal.KeysLeft(), 1u);  // the key after Esc is left for the caller
}

}  // namespace
}  // namespace kal::screens
