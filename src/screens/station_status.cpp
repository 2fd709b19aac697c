/*
 * Builds and draws two displays: a two-row station status block, and a talk line laid over the
 * bottom edge of the log frame. The status is first made as one array of cells, row after row, and
 * then copied to the screen. The talk line is worked out cell by cell from its text and the
 * background already there, and the same calculation serves both to draw it and to tell whether it
 * is still showing.
 */
#include "screens/station_status.h"

#include <algorithm>
#include <cstdlib>

#include "console/console.h"
#include "platform/common/concat.h"
#include "platform/terminal/terminal.h"

namespace kal::screens {
namespace {

using platform::LinkState;

// The caps keep a count to four digits and a clock difference to seven characters, "+999MIN".
constexpr std::size_t kMaxShownCount = 9999;
constexpr int64_t kMaxShownMinutes = 999;
constexpr int64_t kMicrosPerMinute = 60'000'000;

// The log frame's bottom edge: row 18, the line between its corners in columns 2-60; the talk
// line starts one cell in, as the column titles do on the top edge.
constexpr int kTalkRow = 18, kEdgeFirst = 2, kEdgeLast = 60, kTalkFirst = 3;
// 57 characters, columns 3-59; column 60 keeps its frame line.
constexpr std::size_t kTalkWidth = kEdgeLast - kTalkFirst;  // one frame cell left at the end
constexpr uint8_t kDoubleLine = 0xCD;
constexpr console::TextAttribute kFrameAttr = console::kLightGrey;
constexpr console::TextAttribute kTalkAttr = console::kYellow;

// "+5MIN" or "-12MIN": the nearest whole minutes, the sign always shown.
std::string MinutesText(int64_t micros) {
  // Adding half a minute before dividing rounds to the nearest: 90 seconds ahead gives "+2MIN", 20
  // seconds "+0MIN".
  const int64_t minutes =
      std::min((std::abs(micros) + kMicrosPerMinute / 2) / kMicrosPerMinute, kMaxShownMinutes);
  return platform::Concat(micros < 0 ? "-" : "+", std::to_string(minutes), "MIN");
}

std::string KilohertzText(uint32_t hz) {
  std::string text = std::to_string(hz / 1000);
  uint32_t rest = hz % 1000;
  if (rest == 0) return text;
  // Adding 1000 keeps the leading zeros: for 7012050 Hz the rest 50 becomes "1050", then "050",
  // then "05", giving "7012.05". The trimming loop ends because a rest of zero has already
  // returned.
  std::string decimals = std::to_string(1000 + rest).substr(1);
  while (decimals.back() == '0') decimals.pop_back();
  return text + "." + decimals;
}

}  // namespace

StationStatusCells StationStatusCellsOf(const StationStatus& status) {
  StationStatusCells cells;
  cells.fill({' ', kNetStatusAttr});
  // The limit is the end of both rows together, so a text too long for the first row runs on into
  // the second.
  auto put = [&](std::size_t at, std::string_view text, console::TextAttribute attr) {
    for (std::size_t i = 0; i < text.size() && at + i < cells.size(); ++i) {
      cells[at + i] = {static_cast<uint8_t>(text[i]), attr};
    }
  };
  put(0, "STN " + status.station, kNetStatusAttr);
  // The first condition that holds wins, so a duplicate station or a refusal is shown even when
  // the link is connected. The word is put after the station name and covers any part of it in the
  // last four cells.
  if (status.sameStationRunning) {
    put(kNetStatusWidth - 4, "SAME", kNetWarningAttr);
  } else if (status.refused) {
    put(kNetStatusWidth - 4, "DENY", kNetWarningAttr);
  } else if (status.state == LinkState::Connected) {
    put(kNetStatusWidth - 4, "  UP", kNetStatusAttr);
  } else {
    put(kNetStatusWidth - 4,
        status.state == LinkState::Down           ? "DOWN"
        : status.state == LinkState::ClusterWaits ? "HOLD"
                                                  : "WAIT",
        kNetWarningAttr);
  }
  const std::size_t row2 = kNetStatusWidth;
  auto count = [](std::size_t n) { return std::to_string(std::min(n, kMaxShownCount)); };
  // The value must fit in the row, as the unsigned subtraction would wrap round otherwise.
  auto right = [&](std::string_view label, const std::string& value, console::TextAttribute attr) {
    put(row2, label, attr);
    put(row2 + kNetStatusWidth - value.size(), value, attr);
  };
  // The second row has room for one item: a clock difference comes before contacts waiting, and
  // those before the count of other contacts.
  if (status.clockAheadMicros) {
    right("CLK", MinutesText(*status.clockAheadMicros), kNetWarningAttr);
  } else if (status.waiting > 0) {
    right("OUT", count(status.waiting), kNetWarningAttr);
  } else {
    right("OTH", count(status.otherContacts), kNetStatusAttr);
  }
  return cells;
}

void ShowStationStatus(console::Console& c, const StationStatusCells& cells) {
  for (int i = 0; i < kNetStatusWidth; ++i) {
    console::CellAt(c, kNetStatusColumn + i, kNetStationRow) = cells[static_cast<std::size_t>(i)];
    console::CellAt(c, kNetStatusColumn + i, kNetCountRow) =
        cells[static_cast<std::size_t>(kNetStatusWidth + i)];
  }
}

std::string TalkLineText(const TalkShown& talk) {
  std::string text = platform::Concat(" ", talk.station, ":");
  if (talk.hz != 0) text.append(" ").append(KilohertzText(talk.hz));
  if (!talk.text.empty()) text.append(" ").append(talk.text);
  text += " ";
  // Cuts the end, so the station and frequency at the front outlast a long message.
  if (text.size() > kTalkWidth) text.resize(kTalkWidth);
  return text;
}

namespace {

// The character and colour of one cell of the bottom edge with the talk line's text on it.
platform::Cell EdgeCell(const std::string& text, int column, console::TextAttribute under) {
  // Keeps the background and replaces the foreground: over 0x1F the talk text gets 0x1E. Applying
  // it again to its own result changes nothing, which TalkLineShows relies on.
  const auto background = static_cast<console::TextAttribute>(under & 0xF0);
  const auto at = static_cast<std::size_t>(column - kTalkFirst);
  // In column 2 the unsigned offset wraps to a huge value; the column test turns it away first.
  if (column >= kTalkFirst && at < text.size()) {
    return {static_cast<uint8_t>(text[at]),
            static_cast<console::TextAttribute>(background | kTalkAttr)};
  }
  return {kDoubleLine, static_cast<console::TextAttribute>(background | kFrameAttr)};
}

// Columns and rows count from 1, so column 3 of row 18 is cell 17 * 80 + 2 = 1362.
std::size_t CellIndex(int column, int row) {
  return static_cast<std::size_t>((row - 1) * platform::kScreenColumns + column - 1);
}

}  // namespace

void ShowTalkLine(console::Console& c, const TalkShown& talk) {
  const std::string text = TalkLineText(talk);
  // Goes over the whole edge, so a shorter message gets the frame line back where a longer one
  // stood.
  for (int column = kEdgeFirst; column <= kEdgeLast; ++column) {
    platform::Cell& cell = console::CellAt(c, column, kTalkRow);
    cell = EdgeCell(text, column, cell.attr);
  }
}

bool TalkLineShows(const console::Console& c, const TalkShown& talk) {
  const std::string text = TalkLineText(talk);
  for (int column = kEdgeFirst; column <= kEdgeLast; ++column) {
    const platform::Cell& cell = c.cells[CellIndex(column, kTalkRow)];
    // The wanted cell takes its background from the screen, so a changed background alone does not
    // count as a difference.
    const platform::Cell wanted = EdgeCell(text, column, cell.attr);
    if (cell.ch != wanted.ch || cell.attr != wanted.attr) return false;
  }
  return true;
}

}  // namespace kal::screens
