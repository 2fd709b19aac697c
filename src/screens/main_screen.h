#pragma once
// The main screen map, the log frame and the eleven-row log window.
#include <string_view>

#include "console/console.h"

namespace kal {
struct App;
}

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

// Makes the log window current in white on green.
void UseLogWindow(console::Console& c);
void DrawHeaderBox(App& app);
void DrawLogFrame(App& app);
void PaintField(console::Console& c, int column, int row, int width, std::string_view text);
void DrawLogLine(App& app, int index, int row);
void DrawLogPage(App& app, PageDirection direction);
void FillLogWindow(App& app);

}  // namespace kal::screens
