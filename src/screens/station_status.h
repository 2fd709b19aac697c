#pragma once
// The station's cells in the header box: its name and link on one row, the clock out of step
// with the other stations', the contacts waiting to go out or heard from the others on the row
// below; and the last talk line heard, on the log frame's bottom edge.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/net/station_link.h"

namespace kal::screens {

inline constexpr int kNetStatusColumn = 51, kNetStationRow = 4, kNetCountRow = 5;
inline constexpr int kNetStatusWidth = 10;
inline constexpr console::TextAttribute kNetStatusAttr = 0x4F;   // white on red, as the box
inline constexpr console::TextAttribute kNetWarningAttr = 0x4E;  // yellow on red

// What the header box says about the station on the network.
struct StationStatus {
  std::string station;
  platform::LinkState state = platform::LinkState::Connecting;
  bool sameStationRunning = false;
  bool refused = false;     // the server turns the station away (its login, TLS, keys)
  std::size_t waiting = 0;  // own contacts not yet in the bucket
  std::size_t otherContacts = 0;
  // How far this station's clock is ahead of the others' (behind when negative), when it is
  // out of step with them.
  std::optional<int64_t> clockAheadMicros;
};

using StationStatusCells = std::array<platform::Cell, 2 * kNetStatusWidth>;

StationStatusCells StationStatusCellsOf(const StationStatus& status);
// Puts the two rows of cells in place as they are, whatever the window and colours.
void ShowStationStatus(console::Console& c, const StationStatusCells& cells);

// A talk line: who sent it, the frequency passed (0: none) and its text.
struct TalkShown {
  std::string station;
  uint32_t hz = 0;
  std::string text;
  bool operator==(const TalkShown&) const = default;
};

// The talk line as shown: "ID: kHz TEXT", cut to the frame's edge.
std::string TalkLineText(const TalkShown& talk);
// Writes the talk line into the log frame's bottom edge, the rest of the edge drawn as frame
// again; the window, cursor and colours stay as they were, so it never disturbs the entry line.
void ShowTalkLine(console::Console& c, const TalkShown& talk);
// Whether the log frame's bottom edge shows the talk line as ShowTalkLine draws it.
bool TalkLineShows(const console::Console& c, const TalkShown& talk);

}  // namespace kal::screens
