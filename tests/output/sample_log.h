/*
 * Builds records for the output tests to write out. The templates take either SampleRecords or
 * another type with the same member names, and FillSampleLog drives the rest: it sets the header
 * and print settings, appends contacts through AddContact and then enters the totals by hand.
 * Nothing here computes a score, so a changed contact needs its counts, period points and worked
 * districts changed in FillSampleLog as well.
 */
#pragma once
// A small hand-made contest log shared by the output tests: a duplicate, an invalid contact,
// both bands, a 14-character call and dates on both sides of 2000.
#include <string>
#include <string_view>

#include "core/cabrillo_settings.h"
#include "core/contest_header.h"
#include "core/contest_log.h"
#include "core/frequency_file.h"
#include "core/print_settings.h"
#include "output/contest_records.h"
#include "scoring/score_tally.h"

namespace kal::test {

// The records the writers read, on their own.
struct SampleRecords {
  core::ContestLog log;
  core::ContestHeader header;
  scoring::ScoreTally tally;
  scoring::WorkedDistricts worked;
  core::SlotFrequencies frequencies;
  core::PrintSettings print;
  core::CabrilloSettings cabrillo;
  // Leaves out print and cabrillo; the print file's writer takes its settings as an argument of
  // its own.
  output::ContestRecords Records() const { return {log, header, tally, worked, frequencies}; }
};

struct ContactSpec {
  std::string_view date, time, band, call, rstSent, rstReceived, numberReceived, district;
  int points, period;
  std::string_view multiplier;
};

// Stores the contact at the next slot (numbered like the entry cycle does), in the sample
// records or in a run.
template <typename Records>
void AddContact(Records& app, const ContactSpec& s) {
  core::QsoRecord r;
  int slot = app.log.nextIndex;
  r.number.assign(core::RightAligned(slot, 4));
  r.date.assign(s.date);
  r.time.assign(s.time);
  r.band.assign(s.band);
  r.call.assign(s.call);
  r.rstSent.assign(s.rstSent);
  r.rstReceived.assign(s.rstReceived);
  r.numberReceived.assign(s.numberReceived);
  r.district.assign(s.district);
  r.points = static_cast<uint8_t>(s.points);
  r.period = static_cast<uint8_t>(s.period);
  r.multiplier.assign(s.multiplier);
  // Slot n needs n records, so the log grows only when the slot lies past its end; a slot already
  // there is overwritten.
  if (app.log.records.size() < static_cast<size_t>(slot)) app.log.records.resize(slot);
  app.log.Slot(slot) = r;
  app.log.nextIndex = static_cast<uint16_t>(slot + 1);
  app.log.currentIndex = app.log.nextIndex;
}

template <typename Records>
void SetWorked(Records& app, int period, int band, std::initializer_list<std::string_view> codes) {
  int i = 0;
  // Writes from index 0 without clearing, so codes of an earlier, longer call would remain past
  // the new count.
  for (std::string_view code : codes) app.worked.list[period][band][i++].assign(code);
  app.tally.multCount[period][band] = static_cast<uint16_t>(codes.size());
}

template <typename Records>
void FillSampleLog(Records& app) {
  // Compiled only for types that have names.logName; SampleRecords has none.
  if constexpr (requires { app.names.logName; }) app.names.logName = "TEST";
  app.log.capacity = 1000;
  app.header.ownCall.assign("YU1ABC");
  app.header.ownDistrict.assign("BG");
  app.header.operatorName.assign("Jovan Jovanovi\x87");  // a cp437 letter
  app.header.homeAddress.assign("Knez Mihailova 1, Beograd");
  app.header.category.assign("A");
  app.print.rigTxRx.assign("FT-1000MP");
  app.print.rigAntenna.assign("Dipole");
  app.print.maxPower.assign("100");
  app.print.linesPerPage = 30;

  AddContact(app, {"311299", "2359", "80", "YU7AA", "59", "59", "001", "NS", 2, 1, "NS"});
  // Same call, band and period as the contact above, hence no points and no multiplier.
  AddContact(app, {"311299", "2359", "80", "YU7AA", "59", "57", "002", "NS", 0, 1, ""});
  AddContact(app, {"010100", "0001", "40", "YU1ABCDEFGHIJK", "57", "58", "123", "KG", 2, 1, "KG"});
  AddContact(app, {"010100", "0105", "40", "4O3XYZ", "59", "59", "014", "\xFE\xFE", 0, 2, ""});
  AddContact(app, {"010100", "0110", "80", "YT2BB/P", "59", "55", "1002", "NI", 2, 2, "NI"});

  // Index 0 is unused. Period 1 counts three contacts, the duplicate included, and earns 2 + 0 + 2
  // = 4 points; period 2 counts the invalid one too and earns 0 + 2 = 2.
  app.tally.qsoCount = {0, 3, 2, 0};
  app.tally.periodPoints = {0, 4, 2, 0};
  SetWorked(app, 1, 1, {"NS"});
  SetWorked(app, 1, 2, {"KG"});
  SetWorked(app, 2, 1, {"NI"});
}

inline std::string FixturePath(std::string_view name) {
  return std::string(KALDERON_FIXTURES) + "/output/" + std::string(name);
}

}  // namespace kal::test
