#pragma once
// A small log built directly in the run state, on the headless screen.
#include <string>
#include <string_view>

#include "console/console.h"
#include "test_support.h"

namespace kal::test {

struct Contact {
  std::string call;
  std::string band = "80";
  int period = 1;
  std::string district = "AD";
  int points = 2;
};

class ScoringTest : public ::testing::Test {
 protected:
  // Slots as start-up makes them: zero records with their numbers.
  void SetUp() override {
    MakeNumberedSlots(app, 20);
    // The entry cycle waits with the log window current, white on green.
    console::SetWindow(app.console, 2, 7, 60, 17);
    console::SetTextColour(app.console, console::kWhite);
    console::SetBackground(app.console, console::kGreen);
    console::ClearWindow(app.console);
  }

  // Stores a contact at nextIndex like a completed line and moves on to the next slot.
  int Store(const Contact& c) {
    int slot = app.log.nextIndex;
    Fill(slot, c);
    app.log.nextIndex = app.log.currentIndex = static_cast<uint16_t>(slot + 1);
    return slot;
  }

  void Fill(int slot, const Contact& c) {
    core::QsoRecord& r = app.log.Slot(slot);
    r.date.assign("211226");
    r.time.assign("1200");
    r.call.assign(c.call);
    r.band.assign(c.band);
    r.rstSent.assign("59");
    r.rstReceived.assign("59");
    r.numberReceived.assign("001");
    r.district.assign(c.district);
    r.points = static_cast<uint8_t>(c.points);
    r.period = static_cast<uint8_t>(c.period);
  }

  TestApp t;
  App& app = t.app;
};

}  // namespace kal::test
