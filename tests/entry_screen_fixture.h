#pragma once
// Log slots for screen and editor tests, built directly: every slot numbered the way start-up
// prepares it, the first `logged` slots holding contacts on 80 m in period 1.
#include <string>

#include "control/app.h"
#include "screens/main_screen.h"
#include "test_support.h"

namespace kal::test::entry_screen {

inline std::string Padded(int value, int width, char fill) {
  std::string s = std::to_string(value);
  return std::string(static_cast<size_t>(width) - std::min<size_t>(s.size(), width), fill) + s;
}

// The first `logged` slots filled with contacts; the new line follows them.
inline void FillContacts(core::ContestLog& log, int logged) {
  const char* districts[] = {"ZH", "NH", "UT"};
  for (int i = 1; i <= logged; ++i) {
    core::QsoRecord& r = log.Slot(i);
    r.date.assign("211226");
    r.time.assign("12" + Padded(i % 60, 2, '0'));
    r.call.assign("DL" + std::to_string(i) + "AB");
    r.band.assign("80");
    r.rstSent.assign("59");
    r.rstReceived.assign("59");
    r.numberReceived.assign(Padded(i, 3, '0'));
    r.district.assign(districts[(i - 1) % 3]);
    r.points = 2;
    r.period = 1;
    if (i <= 3) r.multiplier.assign(districts[i - 1]);
  }
  log.nextIndex = static_cast<uint16_t>(logged + 1);
  log.currentIndex = log.nextIndex;
}

// The log window's row of the new line after `logged` contacts.
inline uint8_t EntryRow(int logged) {
  return static_cast<uint8_t>(std::min(logged + 1, 11));
}

inline void PrepareLog(App& app, int logged, int capacity = 40) {
  MakeNumberedSlots(app, capacity);
  FillContacts(app.log, logged);
  app.view.currentRow = EntryRow(logged);
  screens::UseLogWindow(app.console);
}

// The same for a screen test: only the log and the console; returns the new line's row.
inline uint8_t PrepareLog(core::ContestLog& log, console::Console& console, int logged,
                          int capacity = 40) {
  uint32_t freeMemory = static_cast<uint32_t>(capacity) * 90;
  core::CreateRecordSlots(log, freeMemory);
  FillContacts(log, logged);
  screens::UseLogWindow(console);
  return EntryRow(logged);
}

// The new line as the entry cycle prepares it at its start.
inline void PrepareEntryLine(App& app) {
  core::QsoRecord& r = app.log.Current();
  r.band.assign("80");
  r.rstSent.assign("59");
  r.rstReceived.assign("59");
  r.period = 1;
}

}  // namespace kal::test::entry_screen
