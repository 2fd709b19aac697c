#pragma once
// The notice line: one line of text on the check area's top row, white on magenta.
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"

namespace kal::screens {

// The most characters of a notice that are shown.
inline constexpr std::size_t kNoticeWidth = 35;

// Draws the notice (at most kNoticeWidth characters of it) with a blank before and after it;
// returns the width of the cells it drew. The window is left on the notice.
int DrawNotice(console::Console& c, std::string_view text);
// The notice upper-cased, and the log window again.
void ShowNotice(console::Console& c, std::string_view text);
// A notice as it stands (sound device names are case-sensitive), the cells a longer notice
// left before it (`previousWidth`) cleared; the log window again. Returns the width drawn.
int ShowNoticeOver(console::Console& c, std::string_view text, int previousWidth);
// As ShowNoticeOver, but the window, cursor and colours are put back as they were, so that
// it may draw in the middle of any other drawing.
int ShowNoticeOverKeepingWindow(console::Console& c, std::string_view text, int previousWidth);
// Whether the notice line shows this notice (as ShowNoticeOver draws it).
bool NoticeShows(const console::Console& c, std::string_view text);
// The notice line back to the check area's blank, the window, cursor and colours kept.
void ClearNoticeLine(console::Console& c);
// The cells of the screen (first, one past the last) that a notice of the text covers.
std::pair<std::size_t, std::size_t> NoticeCells(std::string_view text);
// The cells any notice may change (it covers some and clears what a longer one left), as
// they are now, and those cells put back.
std::vector<console::Cell> CellsUnderNotice(const console::Console& c);
void PutBackUnderNotice(console::Console& c, const std::vector<console::Cell>& under);

}  // namespace kal::screens
