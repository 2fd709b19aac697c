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

#include "board/board_json.h"
#include "board/final_results.h"
#include "board/score_report.h"
#include "board/scoreboard.h"
#include "console/console.h"
#include "control/app.h"
#include "control/call_lookup.h"
#include "control/log_outputs.h"
#include "control/startup.h"
#include "core/cabrillo_settings.h"
#include "core/call_database.h"
#include "core/call_sign.h"
#include "core/contest_header.h"
#include "core/contest_log.h"
#include "core/district_table.h"
#include "core/frequency_file.h"
#include "core/log_check.h"
#include "judge/cross_check.h"
#include "judge/judge_options.h"
#include "judge/judge_reports.h"
#include "judge/qso_line.h"
#include "judge/submitted_log.h"
#include "output/adif.h"
#include "output/cabrillo.h"
#include "output/claimed_score_text.h"
#include "output/print_file.h"
#include "platform/files/file_ops.h"
#include "platform/headless/headless_terminal.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keys.h"
#include "screens/cabrillo_form.h"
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
  // A run of zero records at the file's end is a torn tail, not contacts.
  const size_t whole = core::RecordsBeforeTornTail(input);
  const core::ContestLog& log = app.log;
  const size_t loaded = std::min<size_t>(whole, log.capacity);
  Require(log.nextIndex == loaded + 1, "log file: nextIndex is not the number of records + 1");
  Require(log.currentIndex >= 1 && log.currentIndex <= log.nextIndex,
          "log file: currentIndex out of range");
  Require(app.view.currentRow >= 1 && app.view.currentRow <= 11, "log file: currentRow");
  if (quit) {
    // Nothing stored is dropped by the rewrite, not even the records beyond the slots (the
    // torn tail goes).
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
  app.switches.dbaseOn = (pick & 1) != 0;
  app.db.dbCapacity = (pick & 2) != 0 ? core::DatabaseCapacityFor(1'000'000) : (pick >> 2);
  control::LoadCallDatabase(app.db, app.switches.dbaseOn);
  const core::CallDatabase& db = app.db;
  Require(db.dbCount <= core::kMaxDatabaseEntries, "calls: more than 5000 entries");
  if (!app.switches.dbaseOn) {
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
// The CABRILLO form's screen rows of its OPERATORS and EMAIL labels, and their column.
inline constexpr int kCabrilloOperatorsRow = 13, kCabrilloEmailRow = 14, kCabrilloLabelColumn = 17;

inline std::string ScreenText(const console::Console& c, int row, int column, std::size_t n) {
  std::string text;
  for (std::size_t k = 0; k < n; ++k) {
    text +=
        static_cast<char>(c.cells[static_cast<std::size_t>((row - 1) * 80 + column - 1) + k].ch);
  }
  return text;
}

// NAME.CBH as the CABRILLO command reads it: no more than its limit, no value longer than its
// field in the form, the form's labels left in place with what the file offered, and what
// the file offered taken as it stands by three Enters.
inline void FuzzCabrilloFile(std::string_view input) {
  WriteScratchFile("FUZZ.CBH", input);
  const core::CabrilloSettings s = core::ReadCabrilloSettings("FUZZ.CBH");
  const core::CabrilloSettings limited =
      core::ParseCabrilloSettings(input.substr(0, core::kMaxCabrilloSettingsBytes));
  Require(s.power == limited.power && s.operators == limited.operators && s.email == limited.email,
          "cabrillo file: read past its limit");
  Require(
      s.operators.size() <= core::kMaxCabrilloValue && s.email.size() <= core::kMaxCabrilloValue,
      "cabrillo file: a value longer than its field");
  {
    HeadlessRun run;
    run.terminal.Press(platform::kKeyEnter).Press(platform::kKeyEnter);  // stops at EMAIL
    try {
      (void)screens::AskCabrilloSettings(run.app.console, s);
    } catch (const platform::ScriptExhausted&) {
    }
    const console::Console& c = run.app.console;
    Require(ScreenText(c, kCabrilloOperatorsRow, kCabrilloLabelColumn, 16) == "OPERATORS      :" &&
                ScreenText(c, kCabrilloEmailRow, kCabrilloLabelColumn, 16) == "EMAIL          :",
            "cabrillo form: a label was written over");
  }
  HeadlessRun run;
  run.terminal.Press(platform::kKeyEnter).Press(platform::kKeyEnter).Press(platform::kKeyEnter);
  const core::CabrilloSettings taken = screens::AskCabrilloSettings(run.app.console, s);
  Require(taken.power == (s.power.empty() ? "LOW" : s.power) && taken.operators == s.operators &&
              taken.email == s.email,
          "cabrillo form: what the file offered was not taken by Enter");
}

// NAME.FRQ read for the loaded contacts (the first input byte picks how many, from -2 to 5
// for 3 slots): a frequency only from an entry that is exactly the one written for its
// contact, nothing beyond the loaded contacts or the file's end, and a saved entry read back.
inline void FuzzFrequencyFile(std::string_view input) {
  const int loaded = input.empty() ? 0 : static_cast<uint8_t>(input[0]) % 8 - 2;
  if (!input.empty()) input.remove_prefix(1);
  std::vector<core::QsoRecord> records(3);
  const char* times[] = {"1200", "1201", "1202"};
  const char* bands[] = {"80", "40", "40"};
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].date.assign("211226");
    records[i].time.assign(times[i]);
    records[i].band.assign(bands[i]);
  }
  WriteScratchFile("FUZZ.FRQ", input);
  const core::SlotFrequencies read = core::ReadFrequencies("FUZZ.FRQ", records, loaded);
  Require(read.hz.size() == records.size(), "frequency file: not one frequency per slot");
  const std::size_t n = core::kFrequencyEntryBytes;
  for (std::size_t i = 0; i < records.size(); ++i) {
    uint32_t expected = 0;
    if (static_cast<int>(i) < loaded && (i + 1) * n <= input.size()) {
      const std::string_view entry = input.substr(i * n, n);
      expected = core::EntryFrequency(entry, records[i]).value_or(0);
      if (expected != 0) {
        Require(core::FrequencyEntry(expected, records[i]) == entry,
                "frequency file: an entry that is not the one written gave a frequency");
      }
    }
    Require(read.hz[i] == expected, "frequency file: slot " + std::to_string(i + 1));
    const uint32_t exported = core::ContactFrequency(read, static_cast<int>(i) + 1, records[i]);
    Require(
        exported == 0 || core::BandOfFrequency(exported) == core::BandIndex(records[i].band.view()),
        "frequency file: an exported frequency outside its contact's band");
  }
  core::SaveFrequencyAtSlot("FUZZ.FRQ", 2, 7'100'000, records[1]);
  const core::SlotFrequencies again = core::ReadFrequencies("FUZZ.FRQ", records, 3);
  Require(again.hz[1] == 7'100'000, "frequency file: a saved entry did not read back");
  if (loaded >= 1) Require(again.hz[0] == read.hz[0], "frequency file: a save changed slot 1");
  if (loaded >= 3) Require(again.hz[2] == read.hz[2], "frequency file: a save changed slot 3");
}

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

// A message from the wire on the scoreboard (and the judge's CSV read by the board): a report
// taken is served as JSON with nothing that could open a tag, that JSON reads back as the same
// report, and the board keeps it under its own subject, at most its cap of entrants.
inline void FuzzScoreReport(std::string_view input) {
  const std::optional<board::ScoreReport> report = board::ReadScoreReport(input);
  board::Scoreboard scoreboard;
  scoreboard.subject = "f";
  scoreboard.maxEntrants = 1;
  if (report) {
    const std::string json = board::ReportJson(*report);
    Require(json.find('<') == std::string::npos && json.find('&') == std::string::npos,
            "markup in the served JSON");
    const std::optional<board::ScoreReport> again = board::ReadScoreReport(json);
    Require(again && board::ReportJson(*again) == json, "the served JSON reads back otherwise");
    const std::string subject = "f." + output::ClaimSubjectToken(report->call);
    Require(board::TakeMessage(scoreboard, subject, input, 1) == board::Taken::Kept,
            "a report on its own subject not kept");
    board::TakeMessage(scoreboard, "f.OTHER_", input, 2);
    Require(scoreboard.entrants.size() == 1, "more entrants than the cap");
    Require(board::BoardJson(scoreboard, 0, 1, 240).find('<') == std::string::npos,
            "markup in the board's JSON");
  } else {
    Require(board::TakeMessage(scoreboard, "f.X", input, 1) != board::Taken::Kept,
            "a refused report kept");
  }
  board::ReadCsv(input);
}

// The judge's QSO line reader on any text, then the whole judge on any file: every field read
// lies inside its line and passes the reader's own rules; the file is refused or read into
// lines numbered in order, checked against a clean log and itself, scored and reported.
inline void FuzzQsoLine(std::string_view input) {
  const std::string line(input.substr(0, std::min<std::size_t>(input.size(), 2000)));
  const auto read = judge::ReadQsoFields(line, 0);
  if (const auto* f = std::get_if<judge::QsoFields>(&read)) {
    for (judge::FieldSpan span : {f->ownCall, f->sentReport, f->sentSerial, f->sentDistrict,
                                  f->call, f->report, f->serial, f->district, f->transmitter}) {
      Require(span.at + span.size <= line.size(), "qso line: a field beyond its line");
    }
    Require(f->band == judge::kBand80 || f->band == judge::kBand40, "qso line: band");
    Require(f->minuteOfDay >= 0 && f->minuteOfDay < 24 * 60, "qso line: time of day");
    Require(core::CouldBeCallSign(f->call.In(line)), "qso line: a call that is none");
    Require(f->call.size <= judge::kMaxCallText, "qso line: a call too long");
  } else {
    Require(!std::get<judge::LineProblem>(read).reason.empty(),
            "qso line: a problem without words");
  }
  const std::string clean =
      "START-OF-LOG: 3.0\nCALLSIGN: S52BB\n"
      "QSO: 3650 PH 2026-12-26 1411 S52BB 59 001 NS S51AA 59 001 BG\nEND-OF-LOG:\n";
  std::vector<judge::SubmittedLog> logs;
  for (const std::string& file : {clean, std::string(input)}) {
    judge::LogReading reading = judge::ReadSubmittedLog("FUZZ", file);
    Require(reading.log.has_value() != !reading.refusal.empty(), "judge: neither log nor refusal");
    if (!reading.log || (!logs.empty() && reading.log->station == logs[0].station)) continue;
    int last = 0;
    for (const judge::LogLine& l : reading.log->lines) {
      Require(l.line > last, "judge: line numbers out of order");
      last = l.line;
      Require(l.readable || l.problem >= 0, "judge: an unreadable line without its reason");
    }
    logs.push_back(std::move(*reading.log));
  }
  judge::JudgeOptions options;
  options.periods = {{{14 * 60, 15 * 60}, {15 * 60, 16 * 60}, {16 * 60, 17 * 60}}};
  const std::vector<judge::LogVerdict> verdicts = judge::CrossCheckLogs(logs, options);
  Require(verdicts.size() == logs.size(), "judge: not one verdict per log");
  const judge::JudgedContest contest{logs, verdicts, judge::ScoreEntrants(logs, verdicts, options)};
  for (std::size_t i = 0; i < logs.size(); ++i) {
    Require(verdicts[i].lines.size() == logs[i].lines.size(), "judge: not one verdict per line");
    // What stands is a part of what the lines claim.
    const judge::EntrantResult& r = contest.results[i];
    Require(r.final.qsos <= r.lines.qsos && r.final.multipliers <= r.lines.multipliers,
            "judge: more stands than the lines claim");
    (void)judge::EntrantReport(contest, i);
  }
  (void)judge::ChecksCsv(contest);
  (void)judge::ResultsCsv(contest);
}

}  // namespace kal::fuzz
