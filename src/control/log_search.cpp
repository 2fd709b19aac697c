#include "control/log_search.h"

#include <string_view>

#include "control/app.h"
#include "control/log_browsing.h"
#include "platform/terminal/keys.h"
#include "screens/field_editors.h"
#include "screens/main_screen.h"
#include "screens/search_dialogs.h"

namespace kal::control {
namespace {

// The keys of a search under way: Esc stops on the marked line; every other key goes on to
// the next older match.
struct SearchKey {
  platform::KeyCode key;
  bool stops;
};
constexpr SearchKey kSearchKeys[] = {{platform::kKeyEsc, true}};

bool StopsTheSearch(platform::KeyCode key) {
  for (const SearchKey& entry : kSearchKeys) {
    if (entry.key == key) return entry.stops;
  }
  return false;
}

}  // namespace

void SearchLog(App& app) {
  console::Console& c = app.console;
  core::ContestLog& log = app.log;
  app.search.searchText.assign(console::UpperCase(screens::AskSearchText(c)));

  screens::HideEntryCursor(c);
  platform::KeyCode key = 0;
  do {
    while (log.currentIndex > 1) {
      LineUp(app);
      if (MatchesSearch(app, log.currentIndex)) break;
    }
    // An extended key counts as one key.
    key = console::ReadKeyCode(c);
  } while (log.currentIndex != 1 && !StopsTheSearch(key));

  console::FlushKeyboard(c);
  screens::ShowModeCursor(c, app.editor);
  screens::PlaceCallCursor(c, app.view.currentRow);
}

bool MatchesSearch(App& app, int index) {
  const core::ContestLog& log = app.log;
  if (index < 1 || index > static_cast<int>(log.records.size())) return false;
  std::string_view text = app.search.searchText.view();
  // An empty text is found in no string.
  if (text.empty()) return false;
  const core::QsoRecord& record = log.Slot(index);
  // The number must match whole, blanks aside: "12" finds " 12" but not "112". Call and district
  // match on any part.
  bool match = console::RemoveChar(record.number.view(), ' ') == text ||
               record.call.view().find(text) != std::string_view::npos ||
               record.district.view().find(text) != std::string_view::npos;
  if (match) {
    screens::DrawSearchMark(app.console, app.view.currentRow, static_cast<int>(record.call.size()));
  }
  return match;
}

}  // namespace kal::control
