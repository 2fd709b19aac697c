#pragma once
// What each fuzz target does with one input. Shared by the libFuzzer entry points and by the
// unit test that replays every stored corpus file (including the inputs that once crashed),
// so the regressions are checked by the ordinary build too.
//
// A body throws InvariantBroken when the program reached a state it must never reach; a crash
// or sanitizer report is a finding as well. Bodies that read files work in the current
// directory, which the caller makes a scratch directory.
#include <cstdint>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "control/app.h"
#include "control/call_lookup.h"
#include "control/log_outputs.h"
#include "control/startup.h"
#include "core/cabrillo_settings.h"
#include "core/call_database.h"
#include "core/contest_header.h"
#include "core/contest_log.h"
#include "core/district_table.h"
#include "core/log_check.h"
#include "output/adif.h"
#include "output/cabrillo.h"
#include "output/print_file.h"
#include "platform/file_ops.h"
#include "platform/headless_terminal.h"
#include "platform/key_decoder.h"
#include "platform/keys.h"
#include "screens/database_search.h"
#include "screens/district_list.h"

namespace kal::fuzz {

struct InvariantBroken : std::logic_error {
  using std::logic_error::logic_error;
};

inline void Require(bool holds, const std::string& what) {
  if (!holds) throw InvariantBroken(what);
}

// 2026-12-21 12:00 UTC.
inline constexpr int64_t kFuzzUtcMicros = 1'798'459'200'000'000;

// Plain write without the flush to disk: the input is scratch, and speed counts here.
inline void WriteScratchFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Require(static_cast<bool>(out), "cannot write the scratch file " + name);
}

inline std::string ReadScratchFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A run on the headless terminal; keys are scripted by the body.
struct HeadlessRun {
  platform::FakeClock clock{kFuzzUtcMicros};
  platform::HeadlessTerminal terminal{clock};
  App app{terminal, clock};
  HeadlessRun() { console::StartConsole(app.console, terminal, clock); }
};

template <std::size_t N>
bool SameText(const core::CountedString<N>& a, const core::CountedString<N>& b) {
  return a.view() == b.view();
}

// The parameter file: any bytes parse (or end with the invalid-number report), and what is
// read is written back and read again unchanged.
inline void FuzzParameterFile(std::string_view input) {
  core::ParameterValues values;
  try {
    values = core::ParseParameterFile(input);
  } catch (const platform::FatalError& error) {
    Require(error.code == platform::kErrorInvalidNumber,
            "parameter file: fatal error " + std::to_string(error.code));
    return;
  }
  const core::ContestHeader& h = values.header;
  core::ParameterValues again = core::ParseParameterFile(core::ParameterFileText(values));
  const core::ContestHeader& g = again.header;
  Require(SameText(h.ownCall, g.ownCall) && SameText(h.ownDistrict, g.ownDistrict) &&
              SameText(h.operatorName, g.operatorName) && SameText(h.homeAddress, g.homeAddress) &&
              SameText(h.portableAddress, g.portableAddress) && SameText(h.category, g.category),
          "parameter file: a header text changed when written and read back");
  Require(values.workedTicks == again.workedTicks, "parameter file: worked time changed");
  Require(values.dbaseOn == again.dbaseOn && values.chkOn == again.chkOn,
          "parameter file: a switch changed when written and read back");
}

// distr.dat: at most 100 entries, each code known to the table, and the LIST pop-up draws them.
inline void FuzzDistrictFile(std::string_view input) {
  HeadlessRun run;
  App& app = run.app;
  app.districts = core::ParseDistrictFile(input);
  const core::DistrictTable& t = app.districts;
  Require(t.districtCount <= core::kDistrictSlots, "district file: more than 100 entries");
  for (int i = 0; i < t.districtCount; ++i) {
    Require(!core::IsUnknownDistrict(t, t.districtCode[static_cast<size_t>(i)].view()),
            "district file: a loaded code is unknown");
  }
  run.terminal.Press(platform::kKeyEsc);
  screens::ShowDistrictList(app.console, app.districts);
  Require(app.console.popupStack.empty(), "district list: pop-up left open");
}

// The log file through the real start-up (its parameter file already there), browsing over
// the loaded contacts, the writers that read them, and the rewrite at quit. The first input
// byte picks the free memory, so that logs longer than the slots are tried too.
inline void FuzzLogFile(std::string_view input) {
  uint8_t memoryPick = input.empty() ? 0 : static_cast<uint8_t>(input[0]);
  if (!input.empty()) input.remove_prefix(1);
  if (!platform::FileExists("FUZZ.PAR")) {
    core::ParameterValues values;
    values.header.ownCall.assign("YU1ABC");
    values.header.ownDistrict.assign("BC");
    values.header.category.assign("B");
    WriteScratchFile("FUZZ.PAR", core::ParameterFileText(values));
  }
  WriteScratchFile("FUZZ.LOG", input);
  std::remove("CALLS.DAT");

  HeadlessRun run;
  App& app = run.app;
  app.freeMemory = memoryPick < 128 ? 1'000'000u : 90u * (memoryPick - 127u);
  namespace key = platform::key;
  run.terminal.Press(platform::kKeyEsc).Press(platform::kKeyEsc);  // help page, TIME OK?
  for (platform::KeyCode k : {key::kCtrlHome, key::kPgDn, key::kDown, key::kUp, key::kPgUp,
                              key::kCtrlEnd, key::kUp, key::kAltF8, key::kUp}) {
    run.terminal.Press(k);
  }
  run.terminal.Press(key::kAltX).Type("Y");
  bool quit = false;
  try {
    control::RunLogger(app, std::string("FUZZ"));
  } catch (const platform::ScriptExhausted&) {
  } catch (const ProgramEnd& end) {
    Require(end.code == 0, "log file: quit with code " + std::to_string(end.code));
    quit = true;
  }
  const size_t whole = input.size() / core::kRecordBytes;
  const core::ContestLog& log = app.log;
  const size_t loaded = std::min<size_t>(whole, log.capacity);
  Require(log.nextIndex == loaded + 1, "log file: nextIndex is not the number of records + 1");
  Require(log.currentIndex >= 1 && log.currentIndex <= log.nextIndex,
          "log file: currentIndex out of range");
  Require(app.run.currentRow >= 1 && app.run.currentRow <= 11, "log file: currentRow");
  if (quit) {
    // Nothing stored is dropped by the rewrite, not even the records beyond the slots.
    Require(ReadScratchFile("FUZZ.LOG").size() == whole * core::kRecordBytes,
            "log file: the rewrite at quit changed the number of records");
  }
  const output::ContestRecords records = control::ContestRecordsOf(app);
  (void)output::WritePrintFile(records, app.print, platform::CalendarDate{2026, 12, 21});
  (void)output::AdifText(records, "211226");
  (void)output::CabrilloText(records, app.cabrillo);
}

// The entries of CALLS.DAT as a run with all 5000 slots loads them.
inline std::vector<std::string> LoadedEntries() {
  core::CallDatabase db;
  db.dbCapacity = core::DatabaseCapacityFor(1'000'000);
  core::LoadCallDatabase(db, true, core::kCallDatabaseFile);
  std::vector<std::string> entries;
  for (size_t i = 0; i < db.dbCount && i < db.dbEntry.size(); ++i) {
    entries.push_back(db.dbEntry[i].str());
  }
  return entries;
}

// CALLS.DAT loaded with DBASE on or off and any capacity, then looked up, learned, searched
// and saved: no slot is used beyond those reserved, and what the file held comes back
// unchanged from the saved file, even the lines that did not fit. The first input byte picks
// the switch and the capacity.
inline void FuzzCallDatabase(std::string_view input) {
  uint8_t pick = input.empty() ? 0 : static_cast<uint8_t>(input[0]);
  if (!input.empty()) input.remove_prefix(1);
  WriteScratchFile(core::kCallDatabaseFile, input);
  const std::vector<std::string> before = LoadedEntries();

  HeadlessRun run;
  App& app = run.app;
  core::CreateRecordSlots(app.log, app.freeMemory);  // a lookup fills in the new line's district
  app.run.dbaseOn = (pick & 1) != 0;
  app.db.dbCapacity = (pick & 2) != 0 ? core::DatabaseCapacityFor(1'000'000) : (pick >> 2);
  control::LoadCallDatabase(app);
  const core::CallDatabase& db = app.db;
  Require(db.dbCount <= core::kMaxDatabaseEntries, "calls: more than 5000 entries");
  if (!app.run.dbaseOn) {
    Require(db.dbCount == before.size(), "calls: lines counted wrong with DBASE off");
    return;
  }
  Require(db.dbCount <= db.dbEntry.size(), "calls: count beyond the reserved slots");
  control::LookUpCall(app, "AB1CD");
  control::LearnCall(app, "ZZ9ZZZZZZZ", "KB");
  Require(db.dbCount <= db.dbEntry.size(), "calls: learning went beyond the reserved slots");
  run.terminal.Type("A\r");
  for (int i = 0; i < 4; ++i) run.terminal.Press(platform::kKeyEsc);
  try {
    screens::SearchDatabase(app.console, app.db);
  } catch (const platform::ScriptExhausted&) {
  }
  core::SaveCallDatabase(app.db, core::kCallDatabaseFile);

  const std::vector<std::string> after = LoadedEntries();
  Require(after.size() >= before.size(), "calls: an entry was lost by the save");
  for (size_t i = 0; i < before.size(); ++i) {
    Require(after[i] == before[i], "calls: an entry changed on disk");
  }
}

// The key decoder: every buffer decodes to keys and skipped bytes, each step consumes at
// least one byte, no key is 0, and with the escape delay over no buffer waits for more.
// The first input byte says, step by step, whether more bytes may still come and whether the
// bytes came in one read or the first alone.
inline void FuzzKeyDecoder(std::string_view input) {
  uint8_t moreFlags = input.empty() ? 0 : static_cast<uint8_t>(input[0]);
  if (!input.empty()) input.remove_prefix(1);
  for (unsigned step = 0; !input.empty(); ++step) {
    bool more = ((moreFlags >> (step % 8)) & 1) != 0;
    size_t sameRead = ((moreFlags >> ((step + 3) % 8)) & 1) != 0 ? input.size() : 1;
    platform::DecodedKey d = platform::DecodeKey(input, more, sameRead);
    if (d.kind == platform::DecodedKey::Kind::NeedMore) {
      Require(more, "keys: asked for more after the escape delay");
      d = platform::DecodeKey(input, false, sameRead);
      Require(d.kind != platform::DecodedKey::Kind::NeedMore, "keys: asked for more twice");
    }
    Require(d.length >= 1 && d.length <= input.size(), "keys: consumed nothing or too much");
    if (d.kind == platform::DecodedKey::Kind::Key) {
      Require(d.key != 0, "keys: key code 0");
      Require((d.key & 0xFF) == 0 || (d.key >> 8) == 0, "keys: neither a character nor a scan");
      if (auto alt = platform::AltFormOf(d.key)) {
        Require(*alt != 0 && (*alt & 0xFF) == 0, "keys: an Alt form that is no extended key");
      }
    }
    input.remove_prefix(d.length);
  }
}

// The CABRILLO form's file NAME.CBH and the calls CHECKLOG reads from CALLS.DAT: any bytes
// give values the form would accept, which are written and read back unchanged; every call
// taken from the lines is a non-empty call part of at most 8 characters.
inline void FuzzCabrilloSettings(std::string_view input) {
  core::CabrilloSettings s = core::ParseCabrilloSettings(input);
  Require(s.power.empty() || core::IsPowerWord(s.power), "cabrillo: power " + s.power);
  Require(core::OperatorList(s.operators) == s.operators, "cabrillo: operators " + s.operators);
  Require(core::EmailAddress(s.email) == s.email, "cabrillo: e-mail " + s.email);
  core::CabrilloSettings back = core::ParseCabrilloSettings(core::CabrilloSettingsText(s));
  Require(back.power == s.power && back.operators == s.operators && back.email == s.email,
          "cabrillo: the file does not read back");
  for (const std::string& call : core::DatabaseCalls(input)) {
    Require(!call.empty() && call.size() <= 8 && call.front() != ' ' && call.back() != ' ',
            "check: call part '" + call + "'");
  }
}

}  // namespace kal::fuzz
