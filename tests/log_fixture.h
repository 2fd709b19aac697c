#pragma once
// A run with a log of logged contacts built directly in memory, the log window current.
#include <string>
#include <vector>

#include "screens/main_screen.h"
#include "test_support.h"

namespace kal::test {

// `logged` contacts in slots already made, calls from `calls` (cycled) or OH1A.., the entry
// line current at `current` (0: the entry line).
inline void FillContacts(core::ContestLog& log, int logged, int current,
                         const std::vector<std::string>& calls) {
  for (int i = 1; i <= logged; ++i) {
    core::QsoRecord& r = log.Slot(i);
    r.call.assign(calls.empty() ? "OH" + std::to_string(i) + "A"
                                : calls[static_cast<size_t>(i - 1) % calls.size()]);
    r.band.assign("80");
    r.rstSent.assign("59");
    r.rstReceived.assign("59");
    r.numberReceived.assign("001");
    r.district.assign("KB");
    r.points = 2;
    r.period = 1;
  }
  log.nextIndex = static_cast<uint16_t>(logged + 1);
  log.currentIndex = static_cast<uint16_t>(current == 0 ? logged + 1 : current);
}

class LogFixture : public ::testing::Test {
 protected:
  TestApp t;
  App& app = t.app;
  core::ContestLog& log = app.log;

  // `logged` contacts, calls from `calls` (cycled) or OH1A.., the entry line current at
  // `current` on `row` (0: the entry line).
  void MakeLog(int logged, int current = 0, int row = 1, std::vector<std::string> calls = {}) {
    MakeNumberedSlots(app, 1000);
    FillContacts(log, logged, current, calls);
    app.view.currentRow = static_cast<uint8_t>(row);
    screens::UseLogWindow(app.console);
  }

  // Fills the log window with a marker, so that a redraw shows.
  void MarkLogWindow() {
    for (int row = 7; row <= 17; ++row)
      for (int col = 2; col <= 60; ++col) console::CellAt(app.console, col, row) = {'~', 0x2F};
  }

  // The QSO number shown on log window row r (screen columns 4-7), as a number; 0 if none.
  int NumberOnRow(int r) {
    std::string text = RowText(app, r + 6, 4, 7);
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos || text[start] < '0' || text[start] > '9') return 0;
    return std::stoi(text.substr(start));
  }

  // The numbers shown on rows 1-11.
  std::vector<int> Page() {
    std::vector<int> out;
    for (int r = 1; r <= 11; ++r) out.push_back(NumberOnRow(r));
    return out;
  }
  static std::vector<int> Lines(int first) {
    std::vector<int> out;
    for (int i = 0; i < 11; ++i) out.push_back(first + i);
    return out;
  }
};

}  // namespace kal::test
