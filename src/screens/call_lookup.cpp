#include "screens/call_lookup.h"

#include <string>

#include "screens/main_screen.h"
#include "core/call_database.h"

namespace kal::screens {

namespace {
// The database matches of the typed call: the left part of the check area, on red.
constexpr int kLookupX1 = 1, kLookupY1 = 19, kLookupX2 = 56, kLookupY2 = 25;
// The notice line: row 19 from column 14, white on magenta.
constexpr int kNoticeColumn = 14, kNoticeRow = 19;
}  // namespace

void ShowCallLookup(console::Console& c, const std::vector<std::string_view>& matches) {
  console::SetBackground(c, console::kRed);
  console::SetWindow(c, kLookupX1, kLookupY1, kLookupX2, kLookupY2);
  for (std::string_view info : matches) {
    console::WriteText(c, info);
    console::WriteText(c, " ");
  }
  console::SetTextColour(c, console::kWhite);
  console::SetBackground(c, console::kGreen);
  screens::UseLogWindow(c);
}

void ShowDatabaseFullNotice(console::Console& c) {
  console::WindowState saved = console::SaveWindowState(c);
  std::string text = console::UpperCase(core::kDatabaseFullNotice);
  int n = static_cast<int>(text.size());
  console::SetWindow(c, kNoticeColumn, kNoticeRow, kNoticeColumn + n + 1, kNoticeRow);
  console::SetBackground(c, console::kMagenta);
  console::SetTextColour(c, console::kWhite);
  console::ClearWindow(c);
  console::WriteText(c, " ");
  console::WriteText(c, text);
  console::RestoreWindowState(c, saved);
}

}  // namespace kal::screens
