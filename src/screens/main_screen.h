#pragma once
// The main screen map, the log frame and the eleven-row log window.
#include <string_view>

#include "console/console.h"
#include "core/contest_log.h"

namespace kal::screens {

// The log window: screen columns 2-60, rows 7-17, white on green.
inline constexpr int kLogWindowX1 = 2, kLogWindowY1 = 7, kLogWindowX2 = 60, kLogWindowY2 = 17;
inline constexpr int kLogRows = 11;
// The check area below the log window: columns 1-61, rows 19-25, white on blue.
inline constexpr int kCheckWindowX1 = 1, kCheckWindowY1 = 19, kCheckWindowX2 = 61,
                     kCheckWindowY2 = 25;

// Window columns of the entry line's fields.
inline constexpr int kNumberColumn = 3, kTimeColumn = 9, kCallColumn = 14, kRstSentColumn = 28,
                     kRstReceivedColumn = 32, kNumberReceivedColumn = 36, kDistrictColumn = 41,
                     kBandColumn = 45, kPointsColumn = 49, kMultiplierColumn = 52,
                     kPeriodColumn = 56;

enum class PageDirection { CurrentAtTop, CurrentAtBottom };
enum class HeaderSwitch { Dbase, Chk };

// Makes the log window current in white on green.
void UseLogWindow(console::Console& c);
// The help hint, the clock bar's label and the header box with the file, call, DBASE and CHK.
void DrawHeaderBox(console::Console& c, std::string_view logName, std::string_view ownCall,
                   bool dbaseOn, bool chkOn);
// A switch's value in the header box ("ON " or "OFF"); with `shown` false the header box is
// made current and the cursor put on the value, nothing written.
void ShowSwitchValue(console::Console& c, HeaderSwitch which, bool on, bool shown = true);
// The memory line below the check area: how many contacts the log still takes.
void ShowMemoryLine(console::Console& c, long long available);
void DrawLogFrame(console::Console& c);
// The entry's background again after a dialog over the entry line (green).
void ResumeEntryBackground(console::Console& c);
// The entry's colours again after a screen that took the whole terminal (white on green).
void ResumeEntryColours(console::Console& c);
// The cursor at the start of the call field on the log window's row.
void PlaceCallCursor(console::Console& c, int row);
// The whole screen made the window and cleared.
void ClearWholeScreen(console::Console& c);
// Keeps the window, cursor and colours while it lives and puts them back when it ends, so
// that a redraw from the tick leaves whatever drawing it came in the middle of as it was.
class WindowKept {
 public:
  explicit WindowKept(console::Console& c) : c_(c), saved_(console::SaveWindowState(c)) {}
  ~WindowKept() { console::RestoreWindowState(c_, saved_); }
  WindowKept(const WindowKept&) = delete;
  WindowKept& operator=(const WindowKept&) = delete;

 private:
  console::Console& c_;
  console::WindowState saved_;
};
// Sets the background, makes the header (area 1) or the check area (area 2) the window (any
// other area keeps the window), clears it when asked, then sets the text colour.
void SelectArea(console::Console& c, int background, int textColour, int area, bool clear);
void PaintField(console::Console& c, int column, int row, int width, std::string_view text);
// Writes text at a window column of a log window row, in the colours that stand.
void WriteInRow(console::Console& c, int column, int row, std::string_view text);
// The line's points on its row.
void ShowPoints(console::Console& c, int row, int points);
// Moves to the start of the row after `row`; on the last row the window scrolls.
void EndLogLine(console::Console& c, int row);
void DrawLogLine(console::Console& c, const core::ContestLog& log, int index, int row);
// The page around the current line, which is on the top or the bottom row.
void DrawLogPage(console::Console& c, const core::ContestLog& log, PageDirection direction);
// The last lines of the log and the new line below them; returns the new line's row.
int FillLogWindow(console::Console& c, const core::ContestLog& log);

}  // namespace kal::screens
