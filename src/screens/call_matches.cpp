/*
 * Writes the call database's matches into the left of the check area, below whatever already takes
 * its upper rows, and shows the notice of a full database. The first leaves the log window current
 * with white on green, while the second puts the console state back as it found it.
 */
#include "screens/call_matches.h"

#include <algorithm>
#include <string>

#include "core/call_database.h"
#include "screens/main_screen.h"
#include "screens/notice_line.h"

namespace kal::screens {

namespace {
// The database matches of the typed call: the left part of the check area, on red.
constexpr int kLookupX1 = 1, kLookupY1 = 19, kLookupX2 = 56, kLookupY2 = 25;
}  // namespace

void ShowCallLookup(console::Console& c, const std::vector<std::string_view>& matches,
                    int firstRow) {
  console::SetBackground(c, console::kRed);
  // Row 3 gives 19 + 3 - 1 = 21. Row 10 would give 28 and is held at 25, so the window keeps at
  // least one row.
  const int top = std::clamp(kLookupY1 + firstRow - 1, kLookupY1, kLookupY2);
  console::SetWindow(c, kLookupX1, top, kLookupX2, kLookupY2);
  for (std::string_view info : matches) {
    console::WriteText(c, info);
    console::WriteText(c, " ");
  }
  console::SetTextColour(c, console::kWhite);
  console::SetBackground(c, console::kGreen);
  screens::UseLogWindow(c);
}

void ShowDatabaseFullNotice(console::Console& c) {
  // Saved before DrawNotice, so its changes to the window state can be undone afterwards.
  console::WindowState saved = console::SaveWindowState(c);
  DrawNotice(c, console::UpperCase(core::kDatabaseFullNotice));
  console::RestoreWindowState(c, saved);
}

}  // namespace kal::screens
