#pragma once
// A small log built directly in the records: on its own for the model, or in the run state on
// the headless screen for what shows it.
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "core/contest_header.h"
#include "core/contest_log.h"
#include "scoring/score_tally.h"
#include "test_support.h"

namespace kal::test {

struct Contact {
  std::string call;
  std::string band = "80";
  int period = 1;
  std::string district = "AD";
  int points = 2;
};

inline void FillContact(core::ContestLog& log, int slot, const Contact& c) {
  core::QsoRecord& r = log.Slot(slot);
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

// Stores a contact at nextIndex like a completed line and moves on to the next slot.
inline int StoreContact(core::ContestLog& log, const Contact& c) {
  int slot = log.nextIndex;
  FillContact(log, slot, c);
  log.nextIndex = log.currentIndex = static_cast<uint16_t>(slot + 1);
  return slot;
}

// The codes of one worked list, up to its first empty slot.
inline std::vector<std::string> WorkedList(const scoring::WorkedDistricts& worked, int period,
                                           int band) {
  std::vector<std::string> codes;
  for (const auto& code : worked.list[period][band]) {
    if (code.empty()) break;
    codes.push_back(code.str());
  }
  return codes;
}

// The records the scoring works on, without a console.
struct ScoringRecords {
  core::ContestLog log;
  core::ContestHeader header;
  scoring::ScoreTally tally;
  scoring::WorkedDistricts worked;
};

class ScoringModelTest : public ::testing::Test {
 protected:
  // Slots as start-up makes them: zero records with their numbers.
  void SetUp() override {
    rec = {};
    uint32_t freeMemory = 20 * 90;
    core::CreateRecordSlots(rec.log, freeMemory);
  }
  int Store(const Contact& c) { return StoreContact(rec.log, c); }
  void Fill(int slot, const Contact& c) { FillContact(rec.log, slot, c); }

  ScoringRecords rec;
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
  int Store(const Contact& c) { return StoreContact(app.log, c); }
  void Fill(int slot, const Contact& c) { FillContact(app.log, slot, c); }

  TestApp t;
  App& app = t.app;
};

}  // namespace kal::test
