// A whole contest session through the real binary in real terminals: a new log, about forty
// contacts over both bands and all three periods with the mistakes an operator makes, the
// commands and hot keys, the exports, the quit and a restart. The test keeps its own model
// of every record, so the log file is compared byte for byte, and the parameter file, the
// call database and the exports are checked after the run. The session is played in scenes,
// each its own test: a scene starts from the files the model says the scenes before it leave.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/program_clock.h"
#include "e2e/pty_harness.h"

namespace kal::e2e {
namespace {

using Clock = std::chrono::steady_clock;
// Generous: a wait ends as soon as the screen shows what it waits for, and the sanitizer
// build under a parallel test run is many times slower.
constexpr int kTimeoutMs = 20000;
constexpr int kAnsiBlack = 0, kAnsiRed = 1, kAnsiBrightRed = 9;

// ---------------------------------------------------------------------------------------
// Files

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The lines of a text file whose every line ends with CR LF; a line without one is reported.
std::vector<std::string> CrLfLines(const std::string& text, bool* allCrLf = nullptr) {
  std::vector<std::string> lines;
  bool ok = true;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      ok = false;
      lines.push_back(text.substr(at));
      break;
    }
    std::string line = text.substr(at, end - at);
    if (line.empty() || line.back() != '\r') {
      ok = false;
    } else {
      line.pop_back();
    }
    lines.push_back(line);
    at = end + 1;
  }
  if (allCrLf != nullptr) *allCrLf = ok;
  return lines;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The UTF-8 row with the character in a 1-based column replaced.
std::string ReplaceCell(const std::string& row, int column, const std::string& text) {
  int cell = 0;
  for (size_t at = 0; at < row.size(); ++at) {
    if ((static_cast<unsigned char>(row[at]) & 0xC0) == 0x80) continue;
    if (++cell < column) continue;
    size_t end = at + 1;
    while (end < row.size() && (static_cast<unsigned char>(row[end]) & 0xC0) == 0x80) ++end;
    return row.substr(0, at) + text + row.substr(end);
  }
  return row;
}

// Screen cells a UTF-8 text takes.
int CharacterCount(const std::string& text) {
  return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

template <typename Predicate>
bool PollUntil(Predicate done, int timeoutMs = kTimeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// ---------------------------------------------------------------------------------------
// The program's clock readings come from e2e/program_clock.h.

// ---------------------------------------------------------------------------------------
// The contact record as the log file holds it, and a model of the program's bookkeeping.

struct Field {
  size_t offset, capacity;
};
constexpr Field kNumber{0, 4}, kDate{5, 6}, kTime{12, 4}, kCall{17, 14}, kBand{32, 2},
    kRstSent{35, 3}, kRstReceived{39, 3}, kNumberReceived{43, 4}, kDistrict{48, 2},
    kMultiplier{53, 2};
constexpr size_t kPoints = 51, kPeriod = 52, kRecordSize = 56;
const std::string kInvalidMark = "\xFE\xFE";

using Record = std::string;  // 56 bytes

// Stores a text as the program does: the bytes behind the new length keep their old value.
void Set(Record& r, Field f, const std::string& text) {
  size_t n = std::min(text.size(), f.capacity);
  r[f.offset] = static_cast<char>(n);
  std::copy_n(text.begin(), n, r.begin() + static_cast<long>(f.offset) + 1);
}
void Clear(Record& r, Field f) {
  r[f.offset] = 0;
}
std::string Get(const Record& r, Field f) {
  size_t n = std::min<size_t>(static_cast<unsigned char>(r[f.offset]), f.capacity);
  return r.substr(f.offset + 1, n);
}

std::string RightAligned(int value, size_t width) {
  std::string s = std::to_string(value);
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Same station: a "/" in position 2-4 is dropped alone, from position 5 on with the rest.
std::string NormaliseCall(std::string call) {
  call = call.substr(0, 14);
  for (size_t p = call.size(); p >= 1; --p) {
    if (p > call.size() || call[p - 1] != '/') continue;
    if (p >= 5) {
      call.erase(p - 1);
    } else if (p >= 2) {
      call.erase(p - 1, 1);
    }
  }
  return call;
}

struct Model {
  std::string ownDistrict = "BC";
  std::vector<Record> log;                          // saved contacts, slot order
  std::vector<Record> disk;                         // the same as the log file holds them
  std::vector<std::pair<Stamp, Stamp>> stampRange;  // for each: the clock before and after
  Record line;                                      // the new line
  int band = 1, period = 1;
  std::array<std::array<std::vector<std::string>, 3>, 4> worked;  // [period][band - 1]
  std::array<int, 4> qsoCount{};
  std::vector<std::string> db;  // CALLS.DAT entries
  bool dbaseOn = false, dbFound = false, lastDupe = false;

  Model() { NewLine(); }

  Record Fresh(int slot) const {
    Record r(kRecordSize, '\0');
    Set(r, kNumber, RightAligned(slot, 4));
    return r;
  }
  void NewLine() { line = Fresh(static_cast<int>(log.size()) + 1); }
  // What LineStart gives the new line.
  void StartNewLine() {
    Set(line, kBand, band == 1 ? "80" : "40");
    Set(line, kRstSent, "59");
    Set(line, kRstReceived, "59");
    line[kPeriod] = static_cast<char>(period);
  }
  Record& At(int slot) { return slot == static_cast<int>(log.size()) + 1 ? line : log[slot - 1]; }

  bool IsDupe(int slot, const Record& r) const {
    for (int i = 1; i < slot && i <= static_cast<int>(log.size()); ++i) {
      const Record& e = log[i - 1];
      if (NormaliseCall(Get(e, kCall)) == NormaliseCall(Get(r, kCall)) &&
          e[kPeriod] == r[kPeriod] && Get(e, kBand) == Get(r, kBand)) {
        return true;
      }
    }
    return false;
  }
  // The call field was left with a call: duplicate check, database lookup, points.
  void CallCheck(int slot) {
    Record& r = At(slot);
    lastDupe = IsDupe(slot, r);
    if (!lastDupe && dbaseOn && !Get(r, kCall).empty()) {
      std::string key = Get(r, kCall).substr(0, 8);
      key.resize(8, ' ');
      dbFound = false;
      for (const std::string& entry : db) {
        if (entry.find(key) == std::string::npos) continue;
        dbFound = true;
        if (slot == static_cast<int>(log.size()) + 1) {
          Set(r, kDistrict, entry.size() > 8 ? entry.substr(8, 2) : "");
        }
      }
    }
    r[kPoints] = static_cast<char>(lastDupe || Get(r, kDistrict) == kInvalidMark ? 0 : 2);
  }
  bool CheckMultiplier(Record& r) {
    int p = r[kPeriod], b = Get(r, kBand) == "80" ? 1 : 2;
    std::string d = Get(r, kDistrict);
    if (d.empty() || d == kInvalidMark || d == ownDistrict) return false;
    auto& list = worked[p][b - 1];
    if (std::find(list.begin(), list.end(), d) != list.end()) return false;
    list.push_back(d);
    Set(r, kMultiplier, d);
    return true;
  }
  // The tallies as a count of the stored contacts.
  void Rescore() {
    for (auto& bands : worked) {
      for (auto& list : bands) list.clear();
    }
    qsoCount = {};
    for (Record& r : log) {
      Clear(r, kMultiplier);
      CheckMultiplier(r);
      ++qsoCount[static_cast<std::size_t>(r[kPeriod])];
    }
  }
  void Learn(const Record& r) {
    if (!dbaseOn || Get(r, kDistrict) == kInvalidMark || dbFound) return;
    std::string entry = Get(r, kCall).substr(0, 8);
    entry.resize(8, ' ');
    db.push_back(entry + Get(r, kDistrict));
  }
  // Enter in the district field of a line with a known district and a number.
  void Complete(int slot, const Stamp& before, const Stamp& after) {
    Record& r = At(slot);
    Set(r, kNumber, RightAligned(slot, 4));
    if (lastDupe || Get(r, kDistrict) == kInvalidMark) r[kPoints] = 0;
    Learn(r);
    if (&r == &line) {
      Set(r, kTime, before.time);
      Set(r, kDate, before.date);
      ++qsoCount[period];
      CheckMultiplier(r);
      log.push_back(r);
      disk.push_back(r);
      stampRange.emplace_back(before, after);
      NewLine();
    } else {
      Rescore();
      disk[slot - 1] = r;
    }
    lastDupe = false;
  }

  int Points(int p) const {
    int sum = 0;
    for (const Record& r : log) {
      if (r[kPeriod] == p) sum += r[kPoints];
    }
    return sum;
  }
  int Mults(int p) const { return static_cast<int>(worked[p][0].size() + worked[p][1].size()); }
  int TotalPoints() const { return Points(1) + Points(2) + Points(3); }
  int TotalMults() const { return Mults(1) + Mults(2) + Mults(3); }
  int TotalQsos() const { return qsoCount[1] + qsoCount[2] + qsoCount[3]; }

  // A command typed into the new line's call field: the field is emptied after it, its
  // bytes stay behind the length.
  void Command(const std::string& word) {
    Set(line, kCall, word);
    Clear(line, kCall);
  }
  // The quit writes the whole log from memory.
  void Quit() { disk = log; }
  // The record of a slot in the file with a given time stamp (new contacts only are stamped).
  Record Expected(size_t i, const Stamp& stamp) const {
    Record r = disk[i];
    Set(r, kTime, stamp.time);
    Set(r, kDate, stamp.date);
    return r;
  }
};

// ---------------------------------------------------------------------------------------
// The printed contest log (NAME.FIL) as the model says it must read.

struct CivilDate {
  int year, month, day;
};

CivilDate UtcToday() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
}

// One contact line: date, time, band, call, reports, serials, district, points, period and
// multiplier, or "CANCELLED!" for a contact marked invalid.
std::string PrintLine(const Record& r) {
  std::string date = Get(r, kDate), call = Get(r, kCall), serial;
  for (char c : Get(r, kNumber)) {
    if (c != ' ') serial += c;
  }
  while (serial.size() < 3) serial = "0" + serial;
  call.resize(14, ' ');
  std::string line = "    " + date.substr(0, 2) + "-" + date.substr(2, 2) + "-" +
                     date.substr(4, 2) + "  " + Get(r, kTime) + "  " + Get(r, kBand) + "  " + call +
                     "  " + Get(r, kRstSent) + " " + serial + "  " + Get(r, kRstReceived) + " " +
                     Get(r, kNumberReceived) + "  ";
  if (Get(r, kDistrict) == kInvalidMark) return line + "CANCELLED!";
  return line + Get(r, kDistrict) + "  " + std::to_string(r[kPoints]) + "  (" +
         std::to_string(r[kPeriod]) + ") " + Get(r, kMultiplier);
}

// The whole file for the model's log, written with 30 contacts a page on `day`; the time
// stamps come from `records` (the log file), everything else from the model.
std::string ExpectedPrintFile(const Model& m, const std::string& records, const CivilDate& day) {
  std::string out;
  auto add = [&](const std::string& line) { out += line + "\r\n"; };
  auto empty = [&](int n) {
    for (int i = 0; i < n; ++i) add("");
  };
  std::string year = std::to_string(day.year);
  empty(1);
  add("    ***** K A L D E R O N    T E S T  " + year + " *****");
  empty(2);
  add("       C  A  L  L          -      YU1ABC");
  add("       DISTRICT            -      BC");
  add("       OPERATOR            -      JOHN SMITH");
  add("       HOME ADRESS         -      HOME 1");
  add("       PORTABLE ADRESS     -      ");
  add("       C L A S S           -      C");
  empty(2);
  add("       RIG DESCRIPTION :");
  add("       TX/RX  -     ic-7300");  // as typed: the dialog keeps the case
  add("       A N T  -     dipole");
  add("       SOFT   - KalderonTest 3.3\xE1");
  empty(2);
  const std::string divider = "      " + std::string(36, '-');
  add("       SUMMARY ");
  add("       ===============");
  add("       PART     QSOs      POINTs   DISTR");
  add("      " + std::string(35, '-'));
  for (int p = 1; p <= 3; ++p) {
    add("         " + std::to_string(p) + ".      " + RightAligned(m.qsoCount[p], 3) + "     " +
        RightAligned(m.Points(p), 4) + "     " + RightAligned(m.Mults(p), 3));
  }
  add(divider);
  add("       SUM       " + RightAligned(m.TotalQsos(), 3) + "     " +
      RightAligned(m.TotalPoints(), 4) + "     " + RightAligned(m.TotalMults(), 3));
  add(divider);
  add("       CLAIMED SCORE            " + RightAligned(m.TotalMults() * m.TotalPoints(), 5));
  add(divider);
  empty(2);
  for (int p = 1; p <= 3; ++p) {
    add("     PERIOD " + std::to_string(p));
    for (int b = 1; b <= 2; ++b) {
      const std::vector<std::string>& codes = m.worked[p][b - 1];
      add("     BAND " + std::string(b == 1 ? "80" : "40") + "m  (" + std::to_string(codes.size()) +
          ")");
      std::string line = "    ";
      for (const std::string& code : codes) line += " " + code;
      add(line);
    }
    empty(1);
    add("     " + std::string(59, '-'));
  }
  empty(1);
  add("     This is to certify that in the contest I have operated");
  add("     my station in accordance to the license resolution, contest");
  add("     rules and ham-spirit principle`s.");
  add("     Maximum power during the contest - 100 W.");
  empty(2);
  add("      DATE  " + std::to_string(day.day) + "-" + std::to_string(day.month) + "-" + year +
      std::string(19, ' ') + "SIGNATURE................");
  int page = 2;
  auto pageBreak = [&] {
    add("\f");
    empty(1);
    add("                           PAGE : " + std::to_string(page++));
    empty(2);
  };
  pageBreak();
  for (size_t i = 0; i < m.log.size(); ++i) {
    Record r = m.log[i];
    std::string onDisk = records.substr(i * kRecordSize, kRecordSize);
    Set(r, kDate, Get(onDisk, kDate));
    Set(r, kTime, Get(onDisk, kTime));
    add(PrintLine(r));
    if ((i + 1) % 30 == 0 || i + 1 == m.log.size()) pageBreak();
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Terminals

struct TerminalType {
  std::string name;  // TERM
  bool utf8 = true;
  bool colour = true;
  bool eightColours = false;   // the program falls back to eight colours and bold
  bool noColourAsked = false;  // NO_COLOR set: a colour terminal drawn as one without colours
  // Key sequences as the terminal sends them.
  std::string up = "\x1b[A", down = "\x1b[B", pgUp = "\x1b[5~", pgDn = "\x1b[6~";
  std::string f1 = "\x1bOP", f2 = "\x1bOQ", f8 = "\x1b[19~";
  // The terminal's own Alt-F1, Alt-F2, Alt-F8; empty where they cannot be typed, so the
  // band commands 80M and 40M stand in for Alt-F1 and Alt-F2, and Esc sent with F8 for
  // Alt-F8.
  std::string altF1 = "\x1b[1;3P", altF2 = "\x1b[1;3Q", altF8 = "\x1b[19;3~";
  std::string ctrlHome = "\x1b[1;5H", ctrlEnd = "\x1b[1;5F";
  int columns = 80, rows = 25;
};

// Names the terminal in test failure messages instead of dumping its bytes.
void PrintTo(const TerminalType& t, std::ostream* os) {
  *os << t.name << (t.utf8 ? "" : " (ASCII)") << (t.noColourAsked ? " NO_COLOR" : "") << " "
      << t.columns << "x" << t.rows;
}

TerminalType Xterm() {
  return {"xterm-256color"};
}
TerminalType Screen() {
  return {"screen-256color"};
}
TerminalType LinuxConsole() {
  TerminalType t{"linux"};
  t.eightColours = true;
  t.f1 = "\x1b[[A";
  t.f2 = "\x1b[[B";
  t.altF1 = t.altF2 = t.altF8 = "";  // the console switches virtual terminals on them
  t.ctrlHome = t.ctrlEnd = "";       // and sends the same codes with Ctrl as without
  return t;
}
TerminalType Vt100() {
  TerminalType t{"vt100"};
  t.colour = false;
  t.up = "\x1bOA";
  t.down = "\x1bOB";
  t.altF1 = t.altF2 = t.altF8 = "";
  return t;
}
TerminalType Ascii(TerminalType t) {
  t.utf8 = false;
  return t;
}
TerminalType NoColour(TerminalType t) {
  t.colour = false;
  t.noColourAsked = true;
  return t;
}

// ---------------------------------------------------------------------------------------
// The session

const std::string kDbFile =
    "YT1AA   YU\r\nYU7KM   VD\r\nYT2FF   KB\r\nYU1ZZ   HB\r\n";  // what CALLS.DAT starts with

// A contact as typed on the new line; an empty district leaves the database's.
struct Typed {
  std::string call, numberReceived, district;
};

// The contacts of the session in the order they are typed.
const std::vector<Typed> kFirstOn80 = {{"yt1aa", "1", "yu"},
                                       {"yu7km", "3", "vd"},
                                       {"yt2ff", "12", "kb"},
                                       {"yu1zz/p", "7", "hb"},
                                       {"yt3ab", "104", "bc"}};
const Typed kAfterPartialCheck{"yt4cc", "2", "ax"};
const Typed kDupe{"yu1zz", "9", "hb"};
const Typed kUnknownDistrict{"yz2kk", "33", "ke"};
const std::vector<Typed> kSecondOn80 = {{"yt5de", "21", "ra"},
                                        {"yu3ee", "5", "ux"},
                                        {"yt6gh", "77", "zs"},
                                        {"yu4hh", "1234", "xk"},
                                        {"yt7kk", "18", "pa"}};
const Typed kFirstOn40{"yt1aa", "60", "yu"};
const std::vector<Typed> kOn40 = {{"yt2ff", "61", "kb"},
                                  {"yu5jj", "62", "cc"},
                                  {"yt1aa", "63", "yu"},  // a duplicate on 40 m
                                  {"yz6ll", "64", "ke"}};
const std::vector<Typed> kPeriodTwoOn40 = {
    {"yt1aa", "100", "yu"}, {"yu7km", "101", "vd"}, {"yt2ff", "102", "kb"}, {"yu8mm", "103", "ax"}};
const std::vector<Typed> kPeriodTwoOn80 = {
    {"yt1aa", "104", "yu"}, {"yu7km", "105", "vd"}, {"yu9nn", "106", "tv"}, {"yt3ab", "107", "tl"}};
const Typed kKnownInDatabase{"yu1zz", "200", ""};
const std::vector<Typed> kWithDatabase = {{"yt7kk", "201", "pa"},  // learned
                                          {"yz8pp", "202", "sn"},  // learned
                                          {"yt2ff", "203", ""}};
const std::vector<Typed> kPeriodThree = {{"yt1aa", "300", ""},
                                         {"yu7km", "301", ""},
                                         {"yz8pp", "302", ""},
                                         {"yu1zz", "303", ""},
                                         {"yu4hh", "304", "xk"}};
const Typed kAfterSaver{"yt9rr", "305", "zs"};
const Typed kAfterResize{"yt8ab", "306", "ue"};

class ContestSession : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kalderon-session-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  // The logger ends first: it may still be saving into the directory.
  void TearDown() override {
    tmux.reset();
    std::filesystem::remove_all(dir);
  }

  void Start(const TerminalType& terminal, std::vector<std::string> args) {
    term = terminal;
    tmux = std::make_unique<PtyHarness>();
    // An empty NO_COLOR counts as unset: the colour terminals keep their colours.
    Launch launch{KALDERON_BINARY,
                  std::move(args),
                  {{"TERM", term.name}, {"NO_COLOR", term.noColourAsked ? "1" : ""}}};
    if (term.utf8) {
      launch.env.push_back({"LANG", "C.UTF-8"});
      launch.env.push_back({"LC_ALL", ""});
    } else {
      launch.env.push_back({"LANG", "C"});
      launch.env.push_back({"LC_ALL", "C"});
    }
    launch.workingDir = dir.string();
    launch.columns = term.columns;
    launch.rows = term.rows;
    ASSERT_TRUE(tmux->Start(launch));
  }

  std::string G(const char* utf8, const char* ascii) const { return term.utf8 ? utf8 : ascii; }
  std::string Screen() {
    tmux->Capture();
    return tmux->ScreenText();
  }
  // The text of `length` cells from (column, row), 1-based.
  std::string Cells(int column, int row, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) out += tmux->Cell(column + i, row).text;
    return out;
  }
  void Send(const std::string& bytes) { tmux->Send(bytes); }
  // Alt-F8 where the terminal cannot send it: Esc and F8 in one go, as a terminal sends Meta.
  void SendAltF8() { Send(term.altF8.empty() ? "\x1b" + term.f8 : term.altF8); }
  // The band keys, or where the terminal cannot send them the band commands typed into the
  // empty call field of the new line.
  void SendAltF1() { Send(term.altF1.empty() ? "80m\r" : term.altF1); }
  void SendAltF2() { Send(term.altF2.empty() ? "40m\r" : term.altF2); }

  ::testing::AssertionResult Shows(const std::string& text, int timeoutMs = kTimeoutMs) {
    if (tmux->WaitForText(text, timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "never shown: " << text << "\n" << tmux->ScreenText();
  }
  ::testing::AssertionResult Gone(const std::string& text, int timeoutMs = kTimeoutMs) {
    if (tmux->WaitForTextGone(text, timeoutMs)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "never gone: " << text << "\n" << tmux->ScreenText();
  }
  // Polls until the cells from (column, row) read `text`.
  ::testing::AssertionResult CellsRead(int column, int row, const std::string& text) {
    std::string seen;
    bool ok = PollUntil([&] {
      tmux->Capture();
      seen = Cells(column, row, CharacterCount(text));
      return seen == text;
    });
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at (" << column << "," << row << ") '" << seen << "' instead of '" << text << "'\n"
           << tmux->ScreenText();
  }

  std::filesystem::path LogPath() const { return dir / (logName + ".LOG"); }

  // Polls until the log file holds the model's saved contacts (stamps from their range).
  ::testing::AssertionResult LogFileMatches(int timeoutMs = kTimeoutMs) {
    std::string why;
    bool ok = PollUntil(
        [&] {
          std::string file = ReadBytes(LogPath());
          if (file.size() != model.log.size() * kRecordSize) {
            why = "size " + std::to_string(file.size()) + " instead of " +
                  std::to_string(model.log.size() * kRecordSize);
            return false;
          }
          for (size_t i = 0; i < model.log.size(); ++i) {
            std::string actual = file.substr(i * kRecordSize, kRecordSize);
            const auto& [before, after] = model.stampRange[i];
            if (actual != model.Expected(i, before) && actual != model.Expected(i, after)) {
              why = "record " + std::to_string(i + 1) + " is " + ::testing::PrintToString(actual) +
                    "\nexpected " + ::testing::PrintToString(model.Expected(i, before));
              return false;
            }
          }
          return true;
        },
        timeoutMs);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why << "\n" << tmux->ScreenText();
  }

  // Brings the model along for a contact typed on the new line. An empty district leaves
  // the one the call database filled in.
  void ModelContact(const std::string& call, const std::string& numberReceived,
                    const std::string& district) {
    Stamp now = StampNow();
    model.StartNewLine();
    Set(model.line, kCall, Upper(call));
    int slot = static_cast<int>(model.log.size()) + 1;
    model.CallCheck(slot);
    std::string nr = numberReceived;
    while (!nr.empty() && nr.size() < 3) nr = "0" + nr;
    Set(model.line, kNumberReceived, nr);
    if (!district.empty()) Set(model.line, kDistrict, Upper(district));
    model.Complete(slot, now, now);
  }
  // Waits until the log file holds every contact of the model, then compares it; the last
  // `fresh` contacts were stamped between their typing and now.
  ::testing::AssertionResult Saved(size_t fresh) {
    bool grown =
        PollUntil([&] { return ReadBytes(LogPath()).size() >= model.log.size() * kRecordSize; });
    Stamp now = StampNow();
    for (size_t i = model.log.size() - fresh; i < model.log.size(); ++i) {
      model.stampRange[i].second = now;
    }
    return LogFileMatches(grown ? kTimeoutMs : 0);
  }
  // Types one contact on the new line and waits until it is saved.
  void Contact(const std::string& call, const std::string& numberReceived,
               const std::string& district) {
    ModelContact(call, numberReceived, district);
    Send(call + "\r\r\r" + numberReceived + "\r" + district + "\r");
    ASSERT_TRUE(Saved(1));
  }
  // Several contacts typed ahead in one go: each one's keys arrive while the one before is
  // being saved.
  void ContactsTypedAhead(const std::vector<Typed>& contacts) {
    std::string keys;
    for (const Typed& t : contacts) {
      keys += t.call + "\r\r\r" + t.numberReceived + "\r" + t.district + "\r";
      ModelContact(t.call, t.numberReceived, t.district);
    }
    Send(keys);
    ASSERT_TRUE(Saved(contacts.size()));
  }
  static std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }

  // The statistics window agrees with the model: the table, the sum and the score.
  void ExpectStatistics() {
    for (int p = 1; p <= 3; ++p) {
      std::string row = RightAligned(model.qsoCount[p], 3) + RightAligned(model.Points(p), 5) +
                        "  " + RightAligned(model.Mults(p), 2);
      EXPECT_TRUE(CellsRead(67, p + 6, row)) << "period " << p;
    }
    EXPECT_TRUE(CellsRead(63, 11,
                          "SUM " + RightAligned(model.TotalQsos(), 3) + " " +
                              RightAligned(model.TotalPoints(), 4) + " " +
                              RightAligned(model.TotalMults(), 3)));
    EXPECT_TRUE(
        CellsRead(63, 13, "SCORE    " + RightAligned(model.TotalMults() * model.TotalPoints(), 7)));
  }

  // The screen row (7-17) of the entry line after `saved` contacts on a fresh screen.
  static int EntryRow(size_t saved) { return 7 + static_cast<int>(std::min<size_t>(saved, 10)); }

  // The log window and the statistics, which a restart must show the same.
  std::string LogAndStatistics() {
    tmux->Capture();
    std::string out;
    for (int row = 6; row <= 18; ++row) out += Cells(1, row, 61) + "\n";
    for (int row = 2; row <= 21; ++row) out += Cells(62, row, 19) + "\n";  // WKD TIME apart
    return out;
  }

  void NewLogHeader(bool viaPrompt);
  void ConfirmHelpAndTime();
  void Quit();
  void CheckParameterFile(const std::string& dbase);
  // The scenes of the contest, each from where the one before left the operator.
  void PeriodOneOn80();
  void SecondBandAndPeriodTwo();
  void CorrectionsOnOldLines();
  void DatabaseAndPeriodThree();
  void SaverScrollAndResize();
  void ExportsAndQuit();
  // What the first `scenes` scenes leave, brought into the model without the terminal.
  void ModelScenes(int scenes);
  void ModelContacts(const std::vector<Typed>& contacts) {
    for (const Typed& t : contacts) ModelContact(t.call, t.numberReceived, t.district);
  }
  void ModelContact(const Typed& t) { ModelContact(t.call, t.numberReceived, t.district); }
  void ModelClearedLine();
  void ModelMarkInvalid(int slot);
  void ModelCorrectContactEleven();
  void ModelCorrectReport(int slot);
  std::vector<int> YtTwoNewestFirst() const;
  // The log the model holds after `scenes` scenes, opened as the operator left it.
  void StartAfterScenes(int scenes);
  void CheckFiles();
  void Restart();
  std::string beforeQuit;
  std::vector<CivilDate> printedOn;  // the days before and after PRINTLOG wrote its file

  std::filesystem::path dir;
  std::unique_ptr<PtyHarness> tmux;
  TerminalType term;
  Model model;
  std::string logName = "KAL24";
};

// The header form of a new log: a district the list lacks is asked again.
void ContestSession::NewLogHeader(bool viaPrompt) {
  if (viaPrompt) {
    ASSERT_TRUE(Shows("Enter file name (max. 8 char) : "));
    Send("a.b\r");  // refused: asked again without a new prompt
    Send("KAL 24\r");
  }
  ASSERT_TRUE(Shows("FILE NAME  :  KAL24.LOG  &  KAL24.PAR"));
  ASSERT_TRUE(Shows("KALDERON CONTEST LOG   ver. 3.3" + G("ß", "B")));
  Send("yu1abc\rqq\r");
  // The unknown district is emptied and edited again.
  ASSERT_TRUE(CellsRead(26, 7, "  "));
  Send("bc\rjohn smith\rhome 1\r\r");
  ASSERT_TRUE(Shows("CATEGORY"));
  Send("c\r");
  ASSERT_TRUE(Shows("C       Enter to accept..."));
  EXPECT_TRUE(CellsRead(26, 9, "JOHN SMITH"));
  Send("\r");
}

void ContestSession::ConfirmHelpAndTime() {
  ASSERT_TRUE(Shows("H E L P"));
  ASSERT_TRUE(Shows("MEM             -  memory available"));
  // The page scrolls one line down.
  Send(term.down);
  ASSERT_TRUE(Shows("Alt-D              -  search DBase"));
  // The box shows the time it was opened at: between the key that opens it and the capture.
  Stamp before = StampNow();
  Send("\x1b");
  ASSERT_TRUE(Shows("TIME OK?"));
  tmux->Capture();
  Stamp after = StampNow();
  std::string screen = tmux->ScreenText();
  EXPECT_TRUE(screen.find("TIME : " + before.time) != std::string::npos ||
              screen.find("TIME : " + after.time) != std::string::npos)
      << before.time << " or " << after.time << "\n"
      << screen;
  EXPECT_TRUE(screen.find("DATE : " + before.date) != std::string::npos ||
              screen.find("DATE : " + after.date) != std::string::npos)
      << screen;
  Send("\x1b");
  ASSERT_TRUE(Gone("TIME OK?"));
  ASSERT_TRUE(Shows("STATISTICS"));
}

void ContestSession::Quit() {
  Send("\x1bx");
  ASSERT_TRUE(Shows("Are you sure ?  (Y/N)"));
  Send("n");  // not yet
  ASSERT_TRUE(Gone("Are you sure ?  (Y/N)"));
  Send("QUIT\r");
  ASSERT_TRUE(Shows("Are you sure ?  (Y/N)"));
  Send("y");
  EXPECT_EQ(tmux->WaitForExit(kTimeoutMs), 0) << tmux->ScreenText();
}

void ContestSession::CheckParameterFile(const std::string& dbase) {
  bool crLf = false;
  std::vector<std::string> par = CrLfLines(ReadBytes(dir / (logName + ".PAR")), &crLf);
  EXPECT_TRUE(crLf);
  ASSERT_EQ(par.size(), 9u);
  const std::vector<std::string> header = {"YU1ABC", "BC", "JOHN SMITH", "HOME 1", "", "C"};
  for (size_t i = 0; i < header.size(); ++i) EXPECT_EQ(par[i], header[i]) << "line " << i + 1;
  EXPECT_FALSE(par[6].empty());
  EXPECT_EQ(par[6].find_first_not_of("0123456789"), std::string::npos) << par[6];
  EXPECT_EQ(par[7], dbase);
  EXPECT_EQ(par[8], "TRUE");
}

// Alt-F8 on the new line: what was typed is cleared, its bytes stay behind the lengths.
void ContestSession::ModelClearedLine() {
  model.StartNewLine();
  Set(model.line, kCall, "YU9WWW");
  Set(model.line, kNumberReceived, "44");
  Clear(model.line, kCall);
  Clear(model.line, kNumberReceived);
}

// Alt-F8 on an old line: 0 points, its multiplier passes on.
void ContestSession::ModelMarkInvalid(int slot) {
  Record& r = model.log[static_cast<size_t>(slot - 1)];
  Set(r, kDistrict, kInvalidMark);
  r[kPoints] = 0;
  model.Rescore();
}

// Contact 11 with its number received and district typed again.
void ContestSession::ModelCorrectContactEleven() {
  model.CallCheck(11);
  Set(model.log[10], kNumberReceived, "045");
  Set(model.log[10], kDistrict, "YU");
  model.Complete(11, {}, {});
}

void ContestSession::ModelCorrectReport(int slot) {
  model.CallCheck(slot);
  Set(model.log[static_cast<size_t>(slot - 1)], kRstReceived, "57");
  model.Complete(slot, {}, {});
}

// The contacts whose call holds YT2, newest first, as Alt-S finds them.
std::vector<int> ContestSession::YtTwoNewestFirst() const {
  std::vector<int> matches;
  for (int i = static_cast<int>(model.log.size()); i >= 1; --i) {
    if (Get(model.log[static_cast<size_t>(i - 1)], kCall).find("YT2") != std::string::npos) {
      matches.push_back(i);
    }
  }
  return matches;
}

void ContestSession::ModelScenes(int scenes) {
  model.db = {"YT1AA   YU", "YU7KM   VD", "YT2FF   KB", "YU1ZZ   HB"};
  if (scenes >= 1) {
    ModelContacts(kFirstOn80);
    ModelContact(kAfterPartialCheck);
    ModelContact(kDupe);
    ModelContact(kUnknownDistrict);
    ModelClearedLine();
    ModelContacts(kSecondOn80);
  }
  if (scenes >= 2) {
    model.band = 2;
    ModelContact(kFirstOn40);
    ModelContacts(kOn40);
    model.period = 2;
    ModelContacts(kPeriodTwoOn40);
    model.band = 1;
    ModelContacts(kPeriodTwoOn80);
  }
  if (scenes >= 3) {
    ModelMarkInvalid(static_cast<int>(model.log.size()) - 1);
    ModelCorrectContactEleven();
    ModelCorrectReport(YtTwoNewestFirst()[1]);
  }
  if (scenes >= 4) {
    model.dbaseOn = true;
    ModelContact(kKnownInDatabase);
    ModelContacts(kWithDatabase);
    model.period = 3;
    ModelContacts(kPeriodThree);
  }
  if (scenes >= 5) {
    ModelContact(kAfterSaver);
    ModelContact(kAfterResize);
  }
}

// The files are written as the quit leaves them; after the load a page up and Alt-E bring
// the window back to ten contacts above the new line, where the earlier scenes left it.
void ContestSession::StartAfterScenes(int scenes) {
  ModelScenes(scenes);
  model.Quit();
  model.NewLine();
  std::string records;
  for (const Record& r : model.disk) records += r;
  WriteBytes(LogPath(), records);
  WriteBytes(dir / (logName + ".PAR"), "YU1ABC\r\nBC\r\nJOHN SMITH\r\nHOME 1\r\n\r\nC\r\n0\r\n" +
                                           std::string(model.dbaseOn ? "TRUE" : "FALSE") +
                                           "\r\nTRUE\r\n");
  std::string calls;
  for (const std::string& entry : model.db) calls += entry + "\r\n";
  WriteBytes(dir / "CALLS.DAT", calls);
  ASSERT_NO_FATAL_FAILURE(Start(term, {"kal24"}));
  ASSERT_NO_FATAL_FAILURE(ConfirmHelpAndTime());
  const std::string newLine = RightAligned(static_cast<int>(model.log.size()) + 1, 4);
  ASSERT_TRUE(CellsRead(4, 16, newLine));
  Send(term.pgUp);
  ASSERT_TRUE(PollUntil([&] {
    tmux->Capture();
    for (int row = 7; row <= 17; ++row) {
      if (Cells(4, row, 4) == newLine) return false;
    }
    return true;
  })) << Screen();
  Send(
      "\x1b"
      "e");
  ASSERT_TRUE(CellsRead(4, 17, newLine));
  ASSERT_TRUE(LogFileMatches(0));
}

// A new log through the prompt, then period 1 on 80 m with the mistakes an operator makes.
void ContestSession::PeriodOneOn80() {
  WriteBytes(dir / "CALLS.DAT", kDbFile);
  model.db = {"YT1AA   YU", "YU7KM   VD", "YT2FF   KB", "YU1ZZ   HB"};
  ASSERT_NO_FATAL_FAILURE(Start(term, {}));
  ASSERT_NO_FATAL_FAILURE(NewLogHeader(true));
  ASSERT_NO_FATAL_FAILURE(ConfirmHelpAndTime());
  EXPECT_TRUE(CellsRead(64, 21, "DB SIZE       4"));

  // Period 1 on 80 m. The first five are typed ahead while each one is being saved.
  ASSERT_NO_FATAL_FAILURE(ContactsTypedAhead(kFirstOn80));
  ExpectStatistics();

  // The partial call check lists the logged calls that begin with what is typed.
  Send("yt");
  ASSERT_TRUE(CellsRead(3, 19, "YT1AA"));
  EXPECT_TRUE(CellsRead(3, 20, "YT2FF"));
  EXPECT_TRUE(CellsRead(3, 21, "YT3AB"));
  Send("2");
  ASSERT_TRUE(CellsRead(3, 19, "YT2FF"));
  EXPECT_TRUE(CellsRead(3, 20, "     "));
  Send("\x7f\x7f");  // Backspace twice: back to Y
  ASSERT_TRUE(CellsRead(3, 22, "YU1ZZ/P"));
  Send("\x7f");
  ASSERT_NO_FATAL_FAILURE(Contact(kAfterPartialCheck.call, kAfterPartialCheck.numberReceived,
                                  kAfterPartialCheck.district));

  // A duplicate: same station (the portable form too), same band and period.
  ModelContact(kDupe.call, kDupe.numberReceived, kDupe.district);
  Send("yu1zz\r");
  int row = EntryRow(model.log.size() - 1);
  ASSERT_TRUE(CellsRead(15, row, "YU1ZZ" + G("████████", "########")));
  tmux->Capture();
  if (term.colour) {
    CellColours dupe = tmux->ColoursAt(15, row);
    if (term.eightColours) {  // light red is red in bold there
      EXPECT_EQ(dupe.fg, kAnsiRed);
      EXPECT_TRUE(dupe.bold);
    } else {
      EXPECT_EQ(dupe.fg, kAnsiBrightRed);
    }
  } else {
    // Without colours a light colour is bold and a coloured background reverse video.
    CellColours dupe = tmux->ColoursAt(15, row);
    EXPECT_TRUE(dupe.bold);
    EXPECT_TRUE(dupe.reverse);
  }
  EXPECT_NE(Cells(1, 19, 61).find("YU1ZZ/P"), std::string::npos) << Screen();
  Send("\r\r9\rhb\r");
  ASSERT_TRUE(Saved(1));
  EXPECT_EQ(model.log.back()[kPoints], 0);
  ExpectStatistics();

  // A district the list lacks is emptied and asked again: had it been taken, the contact
  // would be saved with it and "ke" would go into the next call.
  ModelContact(kUnknownDistrict.call, kUnknownDistrict.numberReceived, kUnknownDistrict.district);
  Send("yz2kk\r\r\r33\rqq\r");
  row = EntryRow(model.log.size() - 1);
  ASSERT_TRUE(PollUntil([&] {
    tmux->Capture();
    return Cells(42, row, 2) == "  " && tmux->PaneFormat("#{cursor_x}") == "41";
  })) << Screen();
  Send("ke\r");
  ASSERT_TRUE(Saved(1));

  // Alt-F8 on the new line clears what was typed; the line is typed again.
  row = EntryRow(model.log.size());
  Send("yu9www\r\r\r44");
  ASSERT_TRUE(CellsRead(37, row, "44"));
  SendAltF8();
  ASSERT_TRUE(CellsRead(15, row, "      "));
  EXPECT_TRUE(CellsRead(37, row, "    "));
  ModelClearedLine();
  ASSERT_NO_FATAL_FAILURE(ContactsTypedAhead(kSecondOn80));
  ExpectStatistics();
}

// 40 m in period 1, then period 2 on both bands.
void ContestSession::SecondBandAndPeriodTwo() {
  // 40 m, still period 1: a station worked on 80 m is listed but no duplicate.
  SendAltF2();
  int row = EntryRow(model.log.size());
  ASSERT_TRUE(CellsRead(46, row, "40"));
  model.band = 2;
  ModelContact(kFirstOn40);
  Send("yt1aa\r");
  ASSERT_TRUE(CellsRead(15, row, "YT1AA         "));
  EXPECT_NE(Cells(1, 19, 61).find("YT1AA"), std::string::npos) << Screen();
  Send("\r\r60\ryu\r");
  ASSERT_TRUE(Saved(1));
  ASSERT_NO_FATAL_FAILURE(ContactsTypedAhead(kOn40));
  EXPECT_EQ(model.log.back()[kPoints], 2);
  EXPECT_EQ(model.log[model.log.size() - 2][kPoints], 0);

  // Period 2 on 40 m, then 80 m.
  Send(
      "\x1b"
      "2");
  ASSERT_TRUE(CellsRead(57, EntryRow(model.log.size()), "(2)"));
  model.period = 2;
  ASSERT_NO_FATAL_FAILURE(ContactsTypedAhead(kPeriodTwoOn40));
  SendAltF1();
  ASSERT_TRUE(CellsRead(46, EntryRow(model.log.size()), "80"));
  model.band = 1;
  ASSERT_NO_FATAL_FAILURE(ContactsTypedAhead(kPeriodTwoOn80));
  ExpectStatistics();
}

// Old lines: one marked invalid, one corrected after browsing and a jump, one found by a
// search and corrected.
void ContestSession::CorrectionsOnOldLines() {
  // Alt-F8 on an old line marks it invalid: 0 points, its multiplier passes on. The file
  // gets the mark at the quit.
  Send(term.up + term.up);
  int marked = static_cast<int>(model.log.size()) - 1;
  ASSERT_TRUE(CellsRead(4, 15, RightAligned(marked, 4)));
  ASSERT_TRUE(PollUntil([&] { return tmux->PaneFormat("#{cursor_y}") == "14"; })) << Screen();
  SendAltF8();
  ASSERT_TRUE(CellsRead(42, 15, G("■■", "##")));
  EXPECT_TRUE(CellsRead(50, 15, "0"));
  ModelMarkInvalid(marked);
  ExpectStatistics();
  Send(term.down + term.down);
  ASSERT_TRUE(PollUntil([&] { return tmux->PaneFormat("#{cursor_y}") == "16"; })) << Screen();

  // A correction by browsing: a page up, then the jump to contact 11, whose number and
  // district are typed again; the record is rewritten in place.
  Send(term.pgUp);
  ASSERT_TRUE(CellsRead(4, 7, RightAligned(static_cast<int>(model.log.size()) + 1 - 11, 4)));
  Send(
      "\x1b"
      "4");
  ASSERT_TRUE(Shows("QSO Nr : "));
  Send("11\r");
  ASSERT_TRUE(CellsRead(4, 7, "  11"));
  ASSERT_TRUE(PollUntil([&] { return tmux->PaneFormat("#{cursor_y}") == "6"; })) << Screen();
  Send("\r\r\r045\ryu\r");
  ModelCorrectContactEleven();
  ASSERT_TRUE(CellsRead(15, 8, "YU4HH"));  // the next contact is current now, on row 2
  ASSERT_TRUE(PollUntil([&] {
    std::string file = ReadBytes(LogPath());
    return file.size() >= 11 * kRecordSize && file.substr(10 * kRecordSize, kRecordSize) ==
                                                  model.Expected(10, model.stampRange[10].first);
  })) << Screen();
  ExpectStatistics();
  Send(
      "\x1b"
      "e");  // Alt-E: back to the new line
  ASSERT_TRUE(CellsRead(4, 17, RightAligned(static_cast<int>(model.log.size()) + 1, 4)));

  // Alt-S finds the calls with YT2, newest first; Esc stops on the second match, whose
  // report received is corrected.
  std::vector<int> matches = YtTwoNewestFirst();
  ASSERT_GE(matches.size(), 3u);
  Send(
      "\x1b"
      "s");
  ASSERT_TRUE(Shows("SEARCH IN THE LOG"));
  Send("yt2\r");
  auto markShownOn = [&](int slot) {
    return PollUntil([&] {
      tmux->Capture();
      for (int r = 7; r <= 17; ++r) {
        if (Cells(4, r, 4) != RightAligned(slot, 4)) continue;
        int behind = 15 + static_cast<int>(Get(model.log[slot - 1], kCall).size());
        return tmux->Cell(behind, r).text == G("◄", "<");
      }
      return false;
    });
  };
  ASSERT_TRUE(markShownOn(matches[0])) << Screen();
  Send("x");
  ASSERT_TRUE(markShownOn(matches[1])) << Screen();
  Send("\x1b");
  ASSERT_TRUE(PollUntil([&] {
    tmux->Capture();
    return tmux->ScreenText().find(G("◄", "<")) == std::string::npos ||
           tmux->PaneFormat("#{cursor_x}") == "14";
  })) << Screen();
  ASSERT_TRUE(PollUntil([&] { return tmux->PaneFormat("#{cursor_x}") == "14"; })) << Screen();
  Send("\r\r57\r\r\r");
  ModelCorrectReport(matches[1]);
  ASSERT_TRUE(PollUntil([&] {
    std::string file = ReadBytes(LogPath());
    size_t at = static_cast<size_t>(matches[1] - 1) * kRecordSize;
    return file.size() >= at + kRecordSize &&
           file.substr(at, kRecordSize) ==
               model.Expected(static_cast<size_t>(matches[1] - 1),
                              model.stampRange[static_cast<size_t>(matches[1] - 1)].first);
  })) << Screen();
  Send(
      "\x1b"
      "e");
  ASSERT_TRUE(CellsRead(4, 17, RightAligned(static_cast<int>(model.log.size()) + 1, 4)));
}

// The call database switched on, searched, and filling in period 3; the window commands.
void ContestSession::DatabaseAndPeriodThree() {
  // DBASE on: known calls get their district from CALLS.DAT, new ones are learned.
  Send("dbase\r");
  model.Command("DBASE");
  ASSERT_TRUE(CellsRead(47, 4, "ON "));
  model.dbaseOn = true;
  ModelContact(kKnownInDatabase.call, kKnownInDatabase.numberReceived, kKnownInDatabase.district);
  Send("yu1zz\r");
  // The match goes below the two earlier contacts with the station, which stay readable.
  ASSERT_TRUE(CellsRead(1, 21, "HB "));
  ASSERT_TRUE(CellsRead(1, 19, "    4"));
  ASSERT_TRUE(CellsRead(42, 17, "HB"));
  Send("\r\r200\r\r");
  ASSERT_TRUE(Saved(1));
  ASSERT_NO_FATAL_FAILURE(ContactsTypedAhead(kWithDatabase));
  // Alt-D searches the database.
  Send(
      "\x1b"
      "d");
  ASSERT_TRUE(Shows("SEARCH DBASE"));
  Send("yt\r");
  ASSERT_TRUE(Shows("FOUND in DBASE"));
  ASSERT_TRUE(Shows("    1  YT1AA   YU"));
  EXPECT_TRUE(Shows("    3  YT7KK   PA"));
  Send("\x1b");
  ASSERT_TRUE(Gone("FOUND in DBASE"));

  // Period 3 on 80 m.
  Send(
      "\x1b"
      "3");
  ASSERT_TRUE(CellsRead(57, 17, "(3)"));
  model.period = 3;
  ASSERT_NO_FATAL_FAILURE(ContactsTypedAhead(kPeriodThree));
  ExpectStatistics();

  // MULT, MEM and LIST.
  Send("mult\r");
  model.Command("MULT");
  std::string mult;
  for (const std::string& d : model.worked[3][0]) mult += d + " ";
  mult += " <" + std::to_string(model.worked[3][0].size()) + ">";
  ASSERT_TRUE(CellsRead(1, 19, mult));
  Send("mem\r");
  model.Command("MEM");
  ASSERT_TRUE(
      Shows("  Memory available for " + std::to_string(1000 - model.log.size()) + " QSO`s"));
  Send("list\r");
  model.Command("LIST");
  ASSERT_TRUE(Shows("DISTRICT LIST"));
  Send("\x1b");
  ASSERT_TRUE(Gone("DISTRICT LIST"));
}

// The screen saver, a scroll stopped by a key and a resize leave the screen as it was.
void ContestSession::SaverScrollAndResize() {
  // The screen saver blanks the screen; the key that wakes it goes into the call field.
  ASSERT_TRUE(CellsRead(15, 17, "              "));
  tmux->Capture();
  std::string before = LogAndStatistics();
  const std::string corner = tmux->Cell(1, 6).text;
  std::string banner = "KALDERON TEST ver 3.3" + G("ß", "B") + "  op.YU1ABC";
  // The banner falls a row each frame and starts again at the top, and the first frame
  // hides the whole screen at once; the test waits for a capture that shows the banner whole
  // on the hidden screen, in whatever frame. The banner keeps to its columns, never the
  // first two, so the corner of the log window at (1,6) is hidden in every frame. Hidden
  // cells (the screen memory keeps their letters) reach the terminal as blanks: every row
  // but the banner's is empty, and black where the terminal has colours.
  std::string notHidden;
  auto hiddenWithBanner = [&] {
    tmux->Capture();
    int bannerRow = 0;
    for (int r = 1; r <= 25 && bannerRow == 0; ++r) {
      if (tmux->RowText(r).find(banner) != std::string::npos) bannerRow = r;
    }
    if (bannerRow == 0) {
      notHidden = "no whole banner";
      return false;
    }
    for (int r = 1; r <= 25; ++r) {
      std::string text = tmux->RowText(r);
      if (r == bannerRow || text.find_first_not_of(' ') == std::string::npos) continue;
      notHidden = "row " + std::to_string(r) + " shows: " + text;
      return false;
    }
    CellColours hidden = tmux->ColoursAt(1, 6);
    notHidden =
        "the corner at (1,6) in " + std::to_string(hidden.fg) + " on " + std::to_string(hidden.bg);
    if (term.colour && !term.eightColours) return hidden.bg == kAnsiBlack;
    if (term.eightColours) {
      // Eight colours have no black on black apart from the default pair: the hidden
      // screen is drawn as blanks on black, in light grey, which ncurses sends as the
      // default foreground there.
      return hidden.fg == -1 && hidden.bg == kAnsiBlack;
    }
    return true;
  };
  Send(
      "\x1b"
      "m");
  EXPECT_TRUE(PollUntil(hiddenWithBanner)) << notHidden << "\n" << tmux->ScreenText();
  Send("y");
  ASSERT_TRUE(Gone(banner));
  ASSERT_TRUE(CellsRead(15, 17, "Y "));
  // The screen is back whole: with the letter taken out again it is what it was.
  Send("\x7f");
  ASSERT_TRUE(CellsRead(15, 17, "  "));
  EXPECT_EQ(LogAndStatistics(), before);
  ModelContact(kAfterSaver.call, kAfterSaver.numberReceived, kAfterSaver.district);
  Send("yt9rr\r\r\r305\rzs\r");
  ASSERT_TRUE(Saved(1));

  // A key typed with Ctrl-End stops the scroll and is dropped, or, when the scroll was
  // already over, goes into the new line; it never lands on an old line.
  if (!term.ctrlHome.empty()) {
    Send(term.ctrlHome);
    ASSERT_TRUE(CellsRead(4, 7, "   1"));
    ASSERT_TRUE(PollUntil([&] { return tmux->PaneFormat("#{cursor_y}") == "6"; })) << Screen();
    Send(term.ctrlEnd + "q");
    // The scroll is over when the cursor shows again (it is hidden while the log moves) away
    // from contact 1 (the scroll moves at least one line before it looks for a key). The
    // cursor is read before and after the screen: the same both times, it belongs to it.
    int cursorRow = 0, slot = 0;
    ASSERT_TRUE(PollUntil([&] {
      std::string cursorBefore = tmux->PaneFormat("#{cursor_flag} #{cursor_y}");
      tmux->Capture();
      std::string cursorAfter = tmux->PaneFormat("#{cursor_flag} #{cursor_y}");
      cursorRow = std::atoi(cursorAfter.c_str() + 2) + 1;
      slot = std::atoi(Cells(4, cursorRow, 4).c_str());
      return cursorBefore == cursorAfter && cursorAfter.starts_with("1 ") && slot > 1;
    })) << Screen();
    if (slot == static_cast<int>(model.log.size()) + 1) {
      // Typed after the scroll, or the key that stopped it on the last line.
      std::string field = Cells(15, cursorRow, 2);
      EXPECT_TRUE(field == "Q " || field == "  ") << Screen();
      if (field == "Q ") Send("\x7f");
    } else {
      ASSERT_GE(slot, 2) << Screen();
      const std::string& call = Get(model.log[static_cast<size_t>(slot - 1)], kCall);
      EXPECT_EQ(Cells(15, cursorRow, 14), call + std::string(14 - call.size(), ' ')) << Screen();
    }
    Send(
        "\x1b"
        "e");
    ASSERT_TRUE(CellsRead(4, 17, RightAligned(static_cast<int>(model.log.size()) + 1, 4)));
    ASSERT_TRUE(CellsRead(15, 17, "  "));
  }

  // Resized below 80x25 in the middle of a call and back: the call goes on where it was.
  Send("yt8");
  ASSERT_TRUE(CellsRead(15, 17, "YT8"));
  std::string whole = LogAndStatistics();
  tmux->Resize(70, 20);
  ASSERT_TRUE(Shows("please enlarge it"));
  tmux->Resize(term.columns, term.rows);
  ASSERT_TRUE(Gone("please enlarge it"));
  ASSERT_TRUE(Shows("STATISTICS"));
  EXPECT_EQ(LogAndStatistics(), whole);
  ModelContact(kAfterResize.call, kAfterResize.numberReceived, kAfterResize.district);
  Send("ab\r\r\r306\rue\r");
  ASSERT_TRUE(Saved(1));
}

// The exports, with the next call typed while one is written, and the quit.
void ContestSession::ExportsAndQuit() {
  // PRINTLOG; then ADIF with the next call typed while the file is written.
  Send("printlog\r");
  model.Command("PRINTLOG");
  ASSERT_TRUE(Shows("KALDERON-TEST LOG PRINTING"));
  Send("ic-7300\rdipole\r100\r25\r");  // 25 lines a page is refused
  ASSERT_TRUE(Shows("Lines  /  page"));
  printedOn.push_back(UtcToday());
  Send("30\r");  // the shortest page: the 37 contacts take two
  ASSERT_TRUE(Shows("CONTEST LOG OK -> KAL24.FIL"));
  printedOn.push_back(UtcToday());
  Send("adif\ryz4tt");
  model.Command("ADIF");
  ASSERT_TRUE(CellsRead(15, 17, "YZ4TT "));
  EXPECT_TRUE(std::filesystem::exists(dir / (logName + ".ADI")));
  ModelContact("yz4tt", "307", "ur");
  Send("\r\r\r307\rur\r");
  ASSERT_TRUE(Saved(1));
  ExpectStatistics();
  beforeQuit = LogAndStatistics();
  ASSERT_NO_FATAL_FAILURE(Quit());
  model.Quit();
}

// Every file the session left, against the model.
void ContestSession::CheckFiles() {
  EXPECT_TRUE(LogFileMatches(0));
  ASSERT_NO_FATAL_FAILURE(CheckParameterFile("TRUE"));
  std::string calls;
  for (const std::string& entry : model.db) calls += entry + "\r\n";
  EXPECT_EQ(ReadBytes(dir / "CALLS.DAT"), calls);

  // The exports were written before the last contact.
  Model printed = model;
  printed.log.pop_back();
  printed.Rescore();
  std::string fil = ReadBytes(dir / (logName + ".FIL"));
  std::string records = ReadBytes(LogPath());
  std::string expected;
  for (const CivilDate& day : printedOn) {
    expected = ExpectedPrintFile(printed, records, day);
    if (fil == expected) break;
  }
  EXPECT_EQ(fil, expected);

  bool crLf = false;
  std::vector<std::string> adi = CrLfLines(ReadBytes(dir / (logName + ".ADI")), &crLf);
  EXPECT_TRUE(crLf);
  ASSERT_EQ(adi.size(), 1 + 3 * (model.log.size() - 1));
  EXPECT_EQ(adi[0].rfind("Export from KALDERON ver 3.3\xE1 *** YU1ABC *** ", 0), 0u) << adi[0];
  const Record& first = model.disk[0];
  std::string date = Get(first, kDate);
  EXPECT_EQ(adi[1], "<call:5>YT1AA <qso_date:8:d>20" + date.substr(4, 2) + date.substr(2, 2) +
                        date.substr(0, 2) + " <time_on:4>" + Get(first, kTime) + " <band:3>80m ");
  EXPECT_EQ(adi[2], "<rst_sent:2>59 <rst_rcvd:2>59 <mode:3>SSB");
  EXPECT_EQ(adi[3], "<eor>");
}

// The log opened again from the command line shows the same log, score and statistics.
void ContestSession::Restart() {
  std::string logBefore = ReadBytes(LogPath());
  ASSERT_NO_FATAL_FAILURE(Start(term, {"kal24"}));
  ASSERT_NO_FATAL_FAILURE(ConfirmHelpAndTime());
  // After the load the window shows the same last contacts one row higher: the entry line
  // on row 10 (without points, as a new line starts), row 11 blank. The statistics are
  // those before the quit (band and period of the last contact).
  std::vector<std::string> before = SplitLines(beforeQuit);
  std::vector<std::string> expected = before;
  for (int row = 1; row <= 10; ++row)
    expected[static_cast<size_t>(row)] = before[static_cast<size_t>(row) + 1];
  for (int column = 2; column <= 60; ++column)
    expected[11] = ReplaceCell(expected[11], column, " ");
  EXPECT_EQ(SplitLines(LogAndStatistics()), expected);
  EXPECT_TRUE(CellsRead(4, 16, RightAligned(static_cast<int>(model.log.size()) + 1, 4)));
  EXPECT_TRUE(PollUntil([&] { return tmux->PaneFormat("#{cursor_y}") == "15"; })) << Screen();
  EXPECT_TRUE(CellsRead(47, 4, "ON "));
  ASSERT_NO_FATAL_FAILURE(Quit());
  EXPECT_EQ(ReadBytes(LogPath()), logBefore);
  ASSERT_NO_FATAL_FAILURE(CheckParameterFile("TRUE"));
}

// The scenes of the contest, its files and the restart on each kind of terminal and locale;
// each scene starts from the log the scenes before it leave.
class ContestOnTerminal : public ContestSession,
                          public ::testing::WithParamInterface<TerminalType> {
 protected:
  void SetUp() override {
    ContestSession::SetUp();
    term = GetParam();
  }
};

TEST_P(ContestOnTerminal, NewLogThenPeriodOneOn80WithMistakes) {
  ASSERT_NO_FATAL_FAILURE(PeriodOneOn80());
}

TEST_P(ContestOnTerminal, SecondBandAndPeriodTwo) {
  ASSERT_NO_FATAL_FAILURE(StartAfterScenes(1));
  ASSERT_NO_FATAL_FAILURE(SecondBandAndPeriodTwo());
}

TEST_P(ContestOnTerminal, MarkCorrectAndSearchOldLines) {
  ASSERT_NO_FATAL_FAILURE(StartAfterScenes(2));
  ASSERT_NO_FATAL_FAILURE(CorrectionsOnOldLines());
}

TEST_P(ContestOnTerminal, DatabaseFillsAndLearnsThroughPeriodThree) {
  ASSERT_NO_FATAL_FAILURE(StartAfterScenes(3));
  ASSERT_NO_FATAL_FAILURE(DatabaseAndPeriodThree());
}

TEST_P(ContestOnTerminal, SaverScrollAndResizeKeepTheScreen) {
  ASSERT_NO_FATAL_FAILURE(StartAfterScenes(4));
  ASSERT_NO_FATAL_FAILURE(SaverScrollAndResize());
}

TEST_P(ContestOnTerminal, ExportsQuitFilesAndRestart) {
  ASSERT_NO_FATAL_FAILURE(StartAfterScenes(5));
  ASSERT_NO_FATAL_FAILURE(ExportsAndQuit());
  ASSERT_NO_FATAL_FAILURE(CheckFiles());
  ASSERT_NO_FATAL_FAILURE(Restart());
}

TerminalType Large() {
  TerminalType t = Xterm();
  t.columns = 100;
  t.rows = 30;
  return t;
}

INSTANTIATE_TEST_SUITE_P(Terminals, ContestOnTerminal,
                         ::testing::Values(Xterm(), Ascii(Xterm()), Screen(), LinuxConsole(),
                                           Vt100(), NoColour(Xterm()), Large()),
                         [](const ::testing::TestParamInfo<TerminalType>& param) {
                           std::string name;
                           for (char c : param.param.name) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           if (!param.param.utf8) name += "Ascii";
                           if (param.param.noColourAsked) name += "NoColour";
                           if (param.param.columns != 80) name += "Large";
                           return name;
                         });

// A larger terminal shows the screen at its top left and nothing beyond.
TEST_F(ContestSession, LargerTerminalDrawsAtTheTopLeft) {
  term = Large();
  ASSERT_NO_FATAL_FAILURE(Start(term, {"kal24"}));
  ASSERT_TRUE(Shows("FILE NAME  :  KAL24.LOG  &  KAL24.PAR"));
  Send("yu1abc\rbc\rjohn smith\rhome 1\r\rc\r");
  ASSERT_TRUE(Shows("Enter to accept..."));
  Send("\r");
  ASSERT_NO_FATAL_FAILURE(ConfirmHelpAndTime());
  ASSERT_TRUE(CellsRead(67, 3, "STATISTICS"));
  EXPECT_TRUE(CellsRead(1, 6, G("╔", "+")));
  for (int row = 1; row <= 30; ++row) {
    EXPECT_EQ(Cells(81, row, 20), std::string(20, ' ')) << row << "\n" << Screen();
  }
  for (int row = 26; row <= 30; ++row) {
    EXPECT_EQ(Cells(1, row, 80), std::string(80, ' ')) << row << "\n" << Screen();
  }
}

// Holding a key: 30 a second for 10 seconds, a letter and Backspace by turns in the call
// field. The field shows the prefix or the prefix and the letter at every moment, and the
// contact gets what was typed last.
TEST_F(ContestSession, AutoRepeatKeepsTheScreenConsistent) {
  term = Xterm();
  ASSERT_NO_FATAL_FAILURE(Start(term, {"kal24"}));
  Send("yu1abc\rbc\rjohn smith\rhome 1\r\rc\r");
  ASSERT_TRUE(Shows("Enter to accept..."));
  Send("\r");
  ASSERT_NO_FATAL_FAILURE(ConfirmHelpAndTime());
  ASSERT_NO_FATAL_FAILURE(Contact("yt1aa", "1", "yu"));
  Send("yt7");
  ASSERT_TRUE(CellsRead(15, 8, "YT7 "));
  auto start = Clock::now();
  for (int i = 0; i < 300; ++i) {
    std::this_thread::sleep_until(start + std::chrono::milliseconds(i * 1000 / 30));
    Send(i % 2 == 0 ? "k" : "\x7f");
    if (i % 25 == 0) {
      tmux->Capture();
      std::string field = Cells(15, 8, 14);
      EXPECT_TRUE(field == "YT7K          " || field == "YT7           ") << field;
      EXPECT_EQ(Cells(1, 6, 7), G("╔═════#", "+-----#"));
      EXPECT_NE(tmux->ScreenText().find("STATISTICS"), std::string::npos);
    }
  }
  ASSERT_TRUE(CellsRead(15, 8, "YT7           "));
  Send("kk");
  ASSERT_TRUE(CellsRead(15, 8, "YT7KK         "));
  Send("\r\r\r2\rpa\r");
  model.StartNewLine();
  Set(model.line, kCall, "YT7K");  // the longest text the field held
  ModelContact("yt7kk", "2", "pa");
  ASSERT_TRUE(PollUntil([&] { return ReadBytes(LogPath()).size() == 2 * kRecordSize; }));
  std::string second = ReadBytes(LogPath()).substr(kRecordSize);
  EXPECT_EQ(Get(second, kCall), "YT7KK");
  EXPECT_EQ(Get(second, kNumberReceived), "002");
  EXPECT_EQ(Get(second, kDistrict), "PA");
}

}  // namespace
}  // namespace kal::e2e
