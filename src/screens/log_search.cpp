#include "screens/log_search.h"

#include <string>

#include "app.h"
#include "console/console.h"
#include "control/log_browsing.h"
#include "platform/keys.h"
#include "screens/field_editors.h"
#include "screens/main_screen.h"

namespace kal::screens {

using namespace console;
using namespace control;
namespace {

// The " SEARCH IN THE LOG " dialog: one row of interior, screen columns 23-49 of row 23.
constexpr int kSearchX1 = 22, kSearchY1 = 22, kSearchX2 = 50, kSearchY2 = 24;
constexpr TextAttribute kSearchTitleAttr = 11, kSearchFrameAttr = 12;
constexpr int kSearchPromptColumn = 3;
constexpr int kSearchTextLength = 12;
// Drawn right behind the call of a line the search stopped on.
constexpr uint8_t kSearchMark = 17;

// The partial lists: four columns of seven calls in the check area.
constexpr int kListFirstColumn = 3, kListColumnStep = 14, kListLastColumn = 46;
constexpr int kListRows = 7;
constexpr std::size_t kCallPrefixLength = 14, kDistrictPrefixLength = 6;

enum class TestedField { Call, District };

// Lists the calls of the logged lines (the one being edited excepted) whose call or district
// begins with the prefix; the cursor is put back where it was in the log window.
void PartialCheck(App& app, std::string_view prefix, TestedField field) {
  Console& c = app.console;
  int column = CursorColumn(c);
  int row = CursorRow(c);
  SetBackground(c, kBlue);
  SetWindow(c, kCheckWindowX1, kCheckWindowY1, kCheckWindowX2, kCheckWindowY2);
  ClearWindow(c);
  SetTextColour(c, kWhite);

  const core::ContestLog& log = app.log;
  int last = std::min<int>(log.nextIndex - 1, static_cast<int>(log.records.size()));
  int x = kListFirstColumn;
  int y = 1;
  // An empty prefix matches nothing.
  for (int j = 1; j <= last && x <= kListLastColumn && !prefix.empty(); ++j) {
    if (j == log.currentIndex) continue;
    const core::QsoRecord& record = log.Slot(j);
    std::string_view tested =
        field == TestedField::Call ? record.call.view() : record.district.view();
    if (!tested.starts_with(prefix)) continue;
    MoveCursor(c, x, y);
    WriteText(c, record.call.view());
    if (++y > kListRows) {
      x += kListColumnStep;
      y = 1;
    }
  }

  SetTextColour(c, kWhite);
  SetBackground(c, kGreen);
  UseLogWindow(c);
  MoveCursor(c, column, row);
}

}  // namespace

void SearchLog(App& app) {
  Console& c = app.console;
  core::ContestLog& log = app.log;
  OpenPopup(c, kSearchX1, kSearchY1, kSearchX2, kSearchY2, " SEARCH IN THE LOG ", kSearchTitleAttr,
            kSearchFrameAttr);
  ClearWindow(c);
  SetTextColour(c, kWhite);
  MoveCursor(c, kSearchPromptColumn, 1);
  app.search.searchText.assign(UpperCase(ReadLine(c, kSearchTextLength)));
  ClosePopup(c);

  HideCursor(c);
  KeyCode key = 0;
  do {
    while (log.currentIndex > 1) {
      LineUp(app);
      if (MatchesSearch(app, log.currentIndex)) break;
    }
    // An extended key counts as one key.
    key = ReadKeyCode(c);
  } while (log.currentIndex != 1 && key != platform::kKeyEsc);

  FlushKeyboard(c);
  ShowModeCursor(app);
  MoveCursor(c, kCallColumn, app.run.currentRow);
}

bool MatchesSearch(App& app, int index) {
  const core::ContestLog& log = app.log;
  if (index < 1 || index > static_cast<int>(log.records.size())) return false;
  std::string_view text = app.search.searchText.view();
  // An empty text is found in no string.
  if (text.empty()) return false;
  const core::QsoRecord& record = log.Slot(index);
  bool match = RemoveChar(record.number.view(), ' ') == text ||
               record.call.view().find(text) != std::string_view::npos ||
               record.district.view().find(text) != std::string_view::npos;
  if (match) {
    Console& c = app.console;
    MoveCursor(c, kCallColumn + static_cast<int>(record.call.size()), app.run.currentRow);
    SetTextColour(c, kLightMagenta);
    WriteChar(c, kSearchMark);
    SetTextColour(c, kWhite);
  }
  return match;
}

void PartialCallCheck(App& app, std::string_view text) {
  PartialCheck(app, text.substr(0, std::min(text.size(), kCallPrefixLength)), TestedField::Call);
}

void PartialDistrictCheck(App& app, std::string_view text) {
  PartialCheck(app, text.substr(0, std::min(text.size(), kDistrictPrefixLength)),
               TestedField::District);
}

}  // namespace kal::screens
