// The station's cells in the header box and the talk line on the log frame's bottom edge.
#include "screens/station_status.h"

#include <gtest/gtest.h>

#include <string>

#include "screen_support.h"
#include "screens/main_screen.h"

namespace kal::screens {
namespace {

using platform::LinkState;

// One minute in microseconds, the unit of clockAheadMicros.
constexpr int64_t kMinute = 60'000'000;

// The cells lie row after row in one array, so row 1 starts at index kNetStatusWidth. The bytes
// are taken as they are, which suits the plain ASCII expected here.
std::string RowOf(const StationStatusCells& cells, int row) {
  std::string text;
  for (int i = 0; i < kNetStatusWidth; ++i) {
    text += static_cast<char>(cells[static_cast<std::size_t>(row * kNetStatusWidth + i)].ch);
  }
  return text;
}

// The bottom row shows one thing at a time: the clock difference if there is one, else the
// contacts waiting (OUT), else the other stations' count (OTH). In the top row SAME and DENY
// replace UP although the link is Connected. Clock minutes are not cut toward zero: -12 min + 25 s
// is -11:35 and shows as -12, while 5:29 shows as +5. Ninety days would be -129600 minutes and is
// held at -999 to fit the three digits.
TEST(StationStatusTest, EachStateShowsItsWordsAndColours) {
  struct Case {
    LinkState state;
    std::size_t waiting;
    bool same;
    std::optional<int64_t> ahead;
    std::string top, bottom;
    bool linkWarning, bottomWarning;
    // Defaulted so that only the DENY case has to give it.
    bool refused = false;
  };
  const Case cases[] = {
      {LinkState::Connected, 0, false, {}, "STN R   UP", "OTH      2", false, false},
      {LinkState::Connected, 12, false, {}, "STN R   UP", "OUT     12", false, true},
      {LinkState::Down, 3, false, {}, "STN R DOWN", "OUT      3", true, true},
      {LinkState::Connecting, 0, false, {}, "STN R WAIT", "OTH      2", true, false},
      {LinkState::ClusterWaits, 4, false, {}, "STN R HOLD", "OUT      4", true, true},
      {LinkState::Connected, 0, true, {}, "STN R SAME", "OTH      2", true, false},
      {LinkState::Connected, 3, false, {}, "STN R DENY", "OUT      3", true, true, true},
      // The clock out of step comes before the contacts waiting to go out.
      {LinkState::Connected, 4, false, 5 * kMinute + 29'000'000, "STN R   UP", "CLK  +5MIN", false,
       true},
      {LinkState::Connected, 0, false, -12 * kMinute + 25'000'000, "STN R   UP", "CLK -12MIN",
       false, true},
      {LinkState::Connected, 0, false, 61'000'000, "STN R   UP", "CLK  +1MIN", false, true},
      {LinkState::Connected, 0, false, -90 * 24 * kMinute, "STN R   UP", "CLK-999MIN", false, true},
  };
  for (const Case& c : cases) {
    StationStatus status;
    status.station = "R";
    status.state = c.state;
    status.waiting = c.waiting;
    status.sameStationRunning = c.same;
    status.otherContacts = 2;
    status.clockAheadMicros = c.ahead;
    status.refused = c.refused;
    const StationStatusCells cells = StationStatusCellsOf(status);
    EXPECT_EQ(RowOf(cells, 0), c.top);
    EXPECT_EQ(RowOf(cells, 1), c.bottom);
    // The last cell of each row carries the state's colour; the first cell of the top row, part of
    // the label, must stay in the normal colour even during a warning.
    EXPECT_EQ(cells[kNetStatusWidth - 1].attr, c.linkWarning ? kNetWarningAttr : kNetStatusAttr)
        << c.top;
    EXPECT_EQ(cells[2 * kNetStatusWidth - 1].attr,
              c.bottomWarning ? kNetWarningAttr : kNetStatusAttr)
        << c.bottom;
    EXPECT_EQ(cells[0].attr, kNetStatusAttr);
  }
}

// The frequency comes in hertz and loses its trailing zeros, so 3'650'500 becomes 3650.5, and 0
// leaves it out altogether. In the cut case 17 characters precede the W's; with all 40 of them the
// text reaches 57 and the closing blank is dropped.
TEST(StationStatusTest, TheTalkLineNamesTheSenderAndTheFrequencyInKilohertz) {
  struct Case {
    TalkShown talk;
    std::string shown;
  };
  const Case cases[] = {
      {{"A2", 0, "QRX 5"}, " A2: QRX 5 "},
      {{"A2", 7'055'000, "OH2ABC MULT"}, " A2: 7055 OH2ABC MULT "},
      {{"B", 3'650'500, ""}, " B: 3650.5 "},
      {{"B", 7'085'125, "X"}, " B: 7085.125 X "},
      {{"LONGID", 7'199'990, std::string(40, 'W')},
       " LONGID: 7199.99 " + std::string(40, 'W')},  // cut where the frame's edge ends
  };
  for (const Case& c : cases) EXPECT_EQ(TalkLineText(c.talk), c.shown);
}

TEST(StationStatusTest, TheTalkLineReplacesTheFramesEdgeAndLeavesWindowAndCursor) {
  test::TestScreen t;
  console::Console& c = t.console;
  DrawLogFrame(c);
  const std::string frame = test::RowText(c, 18);
  console::MoveCursor(c, 5, 3);
  const console::WindowState before = console::SaveWindowState(c);
  const TalkShown longer{"A2", 7'055'000, "OH2ABC NEEDS 40 MULT"};
  ShowTalkLine(c, longer);
  EXPECT_EQ(test::RowText(c, 18, 1, 30), "╚═ A2: 7055 OH2ABC NEEDS 40 MU");
  EXPECT_EQ(test::AttrAt(c, 4, 18) & 0x0F, console::kYellow);
  EXPECT_TRUE(TalkLineShows(c, longer));
  const TalkShown shorter{"A3", 0, "QRX"};
  EXPECT_FALSE(TalkLineShows(c, shorter));
  // The shorter text, blanks included, covers columns 3 to 11. The frame's edge must be drawn
  // again from column 12, or the end of the longer text would stay behind it.
  ShowTalkLine(c, shorter);
  std::string edge;
  for (int column = 12; column <= 60; ++column) edge += "═";
  EXPECT_EQ(test::RowText(c, 18, 1, 61), "╚═ A3: QRX " + edge + "╝");
  EXPECT_EQ(test::AttrAt(c, 40, 18), test::AttrAt(c, 1, 18));  // frame again
  // substr counts bytes while RowText counts cells, so this comparison needs columns 62 to 80 to
  // hold one-byte characters; a box-drawing character takes three bytes in UTF-8.
  EXPECT_EQ(test::RowText(c, 18, 62, 80), frame.substr(frame.size() - 19));
  EXPECT_EQ(console::SaveWindowState(c), before);
}

}  // namespace
}  // namespace kal::screens
