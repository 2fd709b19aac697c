#include "screens/rate_popup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/common/cp437.h"
#include "screen_support.h"

namespace kal::screens {
namespace {

using test::RowText;
namespace key = platform::key;

constexpr int kTextColumn = 4;   // interior column 2 of the pop-up at column 2
constexpr int kFirstBarRow = 9;  // the screen row of the chart's first hour
const std::string kBlock = platform::Cp437ToUtf8("\xDB");

int64_t At(const char* date, const char* time) {
  return scoring::MinuteOf(date, time).value();
}

std::string Blocks(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += kBlock;
  return out;
}

// Figures with `hours` clock hours from 21.12.26 23 UTC on: 120 contacts on 80 m in the
// first, one on 40 m in the last, none between.
scoring::RateFigures Figures(int hours) {
  scoring::RateFigures f;
  for (int h = 0; h < hours; ++h) {
    scoring::HourCount count;
    count.hour = At("211226", "2300") / 60 + h;
    f.hours.push_back(count);
  }
  f.hours.front().count[1] = 120;
  f.hours.back().count[2] = 1;
  f.timed = 121;
  f.last10 = {10, 6, 100};
  f.last100 = {100, 51, 117};
  f.lastHour = 1;
  f.bestHour = 120;
  f.bestStart = At("211226", "2300");
  return f;
}

class RatePopupTest : public ::testing::Test {
 protected:
  test::TestScreen t;
  console::Console& c = t.console;

  // Shows the figures and stops where the key script ends, the pop-up still open.
  void ShowUntilScriptEnds(const scoring::RateFigures& f) {
    EXPECT_THROW(ShowRatePopup(c, f), platform::ScriptExhausted);
  }
  // Expects `text` on the screen row from the text column on.
  void ExpectText(int row, const std::string& text) {
    EXPECT_EQ(RowText(c, row, kTextColumn, kTextColumn + static_cast<int>(text.size()) - 1), text)
        << "row " << row;
  }
  std::string Chart(int k) { return RowText(c, kFirstBarRow + k, kTextColumn, 77); }
  static std::string Padded(std::string text) {
    // 74 cells from the text column, in UTF-8: count the blocks as one cell each.
    std::size_t cells = 0;
    for (unsigned char ch : text) cells += (ch & 0xC0) != 0x80;
    return text + std::string(74 - cells, ' ');
  }
};

TEST_F(RatePopupTest, ShowsTheFiguresAndOneBarRowPerHourAcrossMidnight) {
  ShowUntilScriptEnds(Figures(3));
  EXPECT_NE(RowText(c, 2).find(" RATE "), std::string::npos);
  ExpectText(3, "Rate over the last  10 QSOs :  10 in     6 min =  100 QSOs/h");
  ExpectText(4, "Rate over the last 100 QSOs : 100 in    51 min =  117 QSOs/h");
  ExpectText(5, "QSOs in the last 60 minutes :    1");
  ExpectText(6, "Best 60 minutes so far      :  120  from 21.12. 2300 to 2359 UTC");
  EXPECT_EQ(Chart(0), Padded("21.12 23  120 " + Blocks(26) + "    0"));
  EXPECT_EQ(Chart(1), Padded("22.12 00    0                               0"));
  EXPECT_EQ(Chart(2), Padded("22.12 01    0                               1 " + Blocks(1)));
  EXPECT_EQ(Chart(3), Padded(""));
  ExpectText(23, "hours 1-3 of 3   Up,Down,PgUp,PgDn scroll   Esc close");
}

TEST_F(RatePopupTest, AnEmptyLogSaysSo) {
  ShowUntilScriptEnds(scoring::RateFigures{});
  ExpectText(3, "Rate over the last  10 QSOs : none");
  ExpectText(6, "Best 60 minutes so far      :    0");
  ExpectText(kFirstBarRow, "No QSOs with a time yet.");
}

TEST_F(RatePopupTest, SaysWhatIsLeftOut) {
  scoring::RateFigures f = Figures(3);
  f.untimed = 2;
  f.hoursLeftOut = 5;
  ShowUntilScriptEnds(f);
  ExpectText(7, "2 QSOs without a valid date/time left out; 5 earlier hours not charted");
}

TEST_F(RatePopupTest, StartsAtTheLatestHoursAndScrolls) {
  struct Case {
    std::vector<platform::KeyCode> keys;
    int firstHour;  // index of the hour on the first chart row
  };
  for (const Case& k :
       {Case{{}, 6}, Case{{key::kUp}, 5}, Case{{key::kPgUp}, 0}, Case{{key::kPgUp, key::kDown}, 1},
        Case{{key::kDown}, 6}, Case{{key::kPgUp, key::kPgDn}, 6}}) {
    test::TestScreen run;
    for (platform::KeyCode code : k.keys) run.terminal.Press(code);
    scoring::RateFigures f = Figures(20);
    EXPECT_THROW(ShowRatePopup(run.console, f), platform::ScriptExhausted);
    scoring::MinuteParts p =
        scoring::PartsOf(f.hours[static_cast<std::size_t>(k.firstHour)].hour * 60);
    char label[16];
    std::snprintf(label, sizeof label, "%02d.%02d %02d", p.day, p.month, p.hour);
    EXPECT_EQ(RowText(run.console, kFirstBarRow, kTextColumn, kTextColumn + 7), label)
        << k.firstHour;
  }
}

TEST_F(RatePopupTest, EscClosesAndRestoresTheScreen) {
  for (int i = 0; i < 2000; ++i) {
    c.cells[static_cast<size_t>(i)] =
        platform::Cell{static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i % 100)};
  }
  auto before = c.cells;
  t.terminal.Press(key::kUp).Press(platform::kKeyEsc).Type("z");
  ShowRatePopup(c, Figures(30));
  EXPECT_EQ(c.cells, before);
  EXPECT_TRUE(c.popupStack.empty());
  EXPECT_EQ(t.terminal.KeysLeft(), 1u);
}

}  // namespace
}  // namespace kal::screens
