/*
 * Lists the calls whose call or district starts with the typed text, first from the log and then
 * from the other stations. Both public checks cut the text to their field's length and share one
 * routine, which differs only in the field it tests. The listing stops when the four columns are
 * full, and the log window with its cursor and colours is current again afterwards.
 */
#include "screens/partial_check_window.h"

#include <algorithm>
#include <set>
#include <string>

#include "screens/main_screen.h"

namespace kal::screens {

using namespace console;

namespace {

// Four columns of seven calls in the check area.
constexpr int kListFirstColumn = 3, kListColumnStep = 14, kListLastColumn = 46;
constexpr int kListRows = 7;
constexpr std::size_t kCallPrefixLength = 14, kDistrictPrefixLength = 6;

enum class TestedField { Call, District };

void PartialCheck(Console& c, const core::ContestLog& log, std::string_view prefix,
                  TestedField field, const scoring::OthersIndex* others) {
  // The cursor is read while the log window is still current, because the check window replaces it
  // below.
  int column = CursorColumn(c);
  int row = CursorRow(c);
  SetBackground(c, kBlue);
  SetWindow(c, kCheckWindowX1, kCheckWindowY1, kCheckWindowX2, kCheckWindowY2);
  ClearWindow(c);
  SetTextColour(c, kWhite);

  // The last used slot is the one before nextIndex, capped so that the loop stays within the
  // records.
  int last = std::min<int>(log.nextIndex - 1, static_cast<int>(log.records.size()));
  int x = kListFirstColumn;
  int y = 1;
  // Writes a matching call and moves to the next place. Columns start at 3, 17, 31 and 45; after
  // the 28th call x becomes 59, past kListLastColumn, which ends both loops.
  auto list = [&](std::string_view call, std::string_view district) {
    std::string_view tested = field == TestedField::Call ? call : district;
    if (!tested.starts_with(prefix)) return false;
    MoveCursor(c, x, y);
    WriteText(c, call);
    if (++y > kListRows) {
      x += kListColumnStep;
      y = 1;
    }
    return true;
  };
  // An empty prefix matches nothing.
  std::set<std::string_view> listed;
  for (int j = 1; j <= last && x <= kListLastColumn && !prefix.empty(); ++j) {
    if (j == log.currentIndex) continue;
    const core::QsoRecord& record = log.Slot(j);
    // Calls are remembered only when other stations follow; a call logged twice is still listed
    // twice here.
    if (list(record.call.view(), record.district.view()) && others != nullptr) {
      listed.insert(record.call.view());
    }
  }
  if (others != nullptr) {
    for (const scoring::OtherCall& other : others->calls) {
      if (x > kListLastColumn || prefix.empty()) break;
      const std::string_view call = other.record.call.view();
      const std::string_view district = other.record.district.view();
      if (!(field == TestedField::Call ? call : district).starts_with(prefix)) continue;
      if (!listed.contains(call) && list(call, district)) listed.insert(call);
    }
  }

  SetTextColour(c, kWhite);
  SetBackground(c, kGreen);
  UseLogWindow(c);
  MoveCursor(c, column, row);
}

}  // namespace

void PartialCallCheck(Console& c, const core::ContestLog& log, std::string_view text,
                      const scoring::OthersIndex* others) {
  PartialCheck(c, log, text.substr(0, std::min(text.size(), kCallPrefixLength)), TestedField::Call,
               others);
}

void PartialDistrictCheck(Console& c, const core::ContestLog& log, std::string_view text,
                          const scoring::OthersIndex* others) {
  PartialCheck(c, log, text.substr(0, std::min(text.size(), kDistrictPrefixLength)),
               TestedField::District, others);
}

}  // namespace kal::screens
