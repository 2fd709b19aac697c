#include "control/log_browsing.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "control/app.h"
#include "control/contact_scoring.h"
#include "screens/field_editors.h"
#include "screens/main_screen.h"
#include "screens/search_dialogs.h"

namespace kal::control {

using namespace console;
using namespace screens;
namespace {

// The whole number that a word spells, if it spells one (an optional sign, then digits).
std::optional<long long> WholeNumber(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  long long value = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (ec != std::errc() || ptr != end || word.empty()) return std::nullopt;
  return value;
}

// The last line the operator can reach: the new line, or the command line below a full log.
int LastLine(const core::ContestLog& log) {
  return log.nextIndex;
}

}  // namespace

void LineUp(App& app) {
  core::ContestLog& log = app.log;
  if (log.currentIndex <= 1) return;
  --log.currentIndex;
  if (app.view.currentRow > 1) {
    --app.view.currentRow;
  } else {
    DrawLogPage(app.console, app.log, PageDirection::CurrentAtTop);
  }
}

void LineDown(App& app) {
  core::ContestLog& log = app.log;
  if (log.currentIndex >= LastLine(log)) return;
  ++log.currentIndex;
  if (app.view.currentRow < kLogRows) {
    ++app.view.currentRow;
  } else {
    DrawLogPage(app.console, app.log, PageDirection::CurrentAtBottom);
  }
}

void PageForward(App& app) {
  screens::HideEntryCursor(app.console);
  for (int step = 0; step < kLogRows && app.log.currentIndex < LastLine(app.log); ++step) {
    LineDown(app);
  }
  ShowModeCursor(app.console, app.editor);
}

void PageBack(App& app) {
  screens::HideEntryCursor(app.console);
  for (int step = 0; step < kLogRows && app.log.currentIndex > 1; ++step) LineUp(app);
  ShowModeCursor(app.console, app.editor);
}

void ScrollToEnd(App& app) {
  screens::HideEntryCursor(app.console);
  while (app.log.currentIndex < LastLine(app.log)) {
    LineDown(app);
    if (KeyWaiting(app.console)) break;
  }
  // The key that stopped the scroll, and any typed ahead, are not input.
  FlushKeyboard(app.console);
  ShowModeCursor(app.console, app.editor);
}

void ScrollToStart(App& app) {
  screens::HideEntryCursor(app.console);
  while (app.log.currentIndex > 1) {
    LineUp(app);
    if (KeyWaiting(app.console)) break;
  }
  FlushKeyboard(app.console);
  ShowModeCursor(app.console, app.editor);
}

void JumpToBegin(App& app) {
  // With fewer lines the whole log is on screen already.
  if (app.log.nextIndex <= 10) return;
  app.log.currentIndex = 1;
  app.view.currentRow = 1;
  DrawLogPage(app.console, app.log, PageDirection::CurrentAtTop);
  screens::PlaceCallCursor(app.console, 1);
}

void JumpToEnd(App& app) {
  if (app.log.nextIndex <= 10) return;
  app.log.currentIndex = static_cast<uint16_t>(LastLine(app.log));
  app.view.currentRow = kLogRows;
  DrawLogPage(app.console, app.log, PageDirection::CurrentAtBottom);
  screens::PlaceCallCursor(app.console, kLogRows);
}

void JumpToNumber(App& app) {
  std::optional<long long> n = WholeNumber(screens::AskJumpNumber(app.console));
  if (!n || *n < 1 || *n >= app.log.nextIndex) return;
  app.log.currentIndex = static_cast<uint16_t>(*n);
  app.view.currentRow = 1;
  DrawLogPage(app.console, app.log, PageDirection::CurrentAtTop);
  screens::PlaceCallCursor(app.console, 1);
}

// The line takes the new band or period at once, so that the check that follows the key runs
// for the line as it now stands, on the entry line as on an old one.
void ChangeBand(App& app, int band) {
  app.log.Current().band.assign(core::BandText(band));
  if (app.log.OnNewLine()) {
    app.slot.currentBand = band;
    app.changed.statistics = true;
  }
}

void ChangePeriod(App& app, int period) {
  app.log.Current().period = static_cast<uint8_t>(period);
  if (app.log.OnNewLine()) {
    app.slot.currentPeriod = period;
    app.changed.statistics = true;
  }
}

}  // namespace kal::control
