#include "judge/contest_simulator.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace kal::test {
namespace {

constexpr int kPeriodStart[3] = {14 * 60, 15 * 60, 16 * 60};
// Contacts keep this far from a period's edges, so that a clock a few minutes off never
// moves one into another period and contacts of two periods never meet in the window.
constexpr int kEdgeMargin = 6;
constexpr int kPeriodLength = 60;
constexpr int kAfterEnd = 17 * 60 + 10;  // a contact made after the contest

const char* const kDistricts[] = {"BG", "NS", "KG", "NI", "SU", "ZR", "PA", "SO", "VA", "KV",
                                  "CA", "UE", "PO", "ZA", "BO", "LE", "SM", "KR", "JA", "PI"};
constexpr int kDistrictCount = 20;
const char* const kPrefixes[] = {"S5", "S4", "YU", "YT", "9A", "E7", "OE", "HA", "YO", "LZ"};

enum class Slip : uint8_t {
  kNone,
  kBustedCall,      // the logger of this side copied the call wrong
  kBustedSerial,    // ... the serial
  kBustedDistrict,  // ... the district
  kMissing,         // the other side did not log it
  kBadLine,         // this side's line is garbled
};

struct Station {
  std::string call;
  std::string district;
  bool entrant = false;
  int clockOffset = 0;
  bool twoTransmitters = false;
  std::string category;
};

// One contact as it took place, and what each side wrote.
struct Event {
  int a = 0, b = 0;  // the stations; a is the one a slip is made by
  int minute = 0;    // of the day, true time
  int band = 0;      // 0: 80, 1: 40
  int period = 0;    // 0 for none
  Slip slip = Slip::kNone;
  bool dupe = false;
  bool protectedClean = false;  // the first contact of a dupe: it stays clean
  std::string bustedCall;
  int serialA = 0, serialB = 0;  // the serial each side sent
};

struct SimLine {
  int minute = 0;  // as logged (the station's clock)
  std::string text;
  std::string finding;
  std::string loggedCall;
  bool readable = true;
  int period = 0;
  int band = 0;
  std::string district;  // received
  bool scored = false;   // the line counts in the log's own claim
};

// The keys under which calls one character apart meet: the call and each with one
// character left out.
std::vector<std::string> MeetingKeys(const std::string& call) {
  std::vector<std::string> keys{call};
  for (std::size_t i = 0; i < call.size(); ++i)
    keys.push_back(call.substr(0, i) + call.substr(i + 1));
  return keys;
}

struct Builder {
  const SimulatorSettings& settings;
  std::mt19937_64 random;
  std::vector<Station> stations;
  std::vector<Event> events;
  std::unordered_map<std::string, int> keyOwner;    // meeting key: the call's index, -1 busted
  std::set<std::tuple<int, int, int, int>> worked;  // low, high, band, period

  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; }

  // A call no other call is one character from.
  bool Claim(const std::string& call, int owner) {
    for (const std::string& key : MeetingKeys(call)) {
      auto at = keyOwner.find(key);
      if (at != keyOwner.end() && at->second != owner) return false;
    }
    for (const std::string& key : MeetingKeys(call)) keyOwner[key] = owner;
    return true;
  }

  // A busted form of station `s`'s call: one character from it and from no other call.
  bool ClaimBusted(const std::string& busted, int s) {
    for (const std::string& key : MeetingKeys(busted)) {
      auto at = keyOwner.find(key);
      if (at != keyOwner.end() && at->second != s) return false;
    }
    const int owner = -1 - static_cast<int>(keyOwner.size());
    for (const std::string& key : MeetingKeys(busted)) keyOwner.try_emplace(key, owner);
    return true;
  }

  std::string RandomCall() {
    std::string call = kPrefixes[Uniform(0, 9)];
    call += static_cast<char>('0' + Uniform(0, 9));
    const int letters = Uniform(2, 3);
    for (int i = 0; i < letters; ++i) call += static_cast<char>('A' + Uniform(0, 25));
    return call;
  }

  void MakeStations() {
    const int total = settings.entrants + settings.silentStations;
    std::vector<int> order(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) {
      Station s;
      do {
        s.call = RandomCall();
      } while (!Claim(s.call, i));
      s.district = kDistricts[Uniform(0, kDistrictCount - 1)];
      s.entrant = i < settings.entrants;
      if (settings.slips && Chance(0.1))
        s.clockOffset = Chance(0.5) ? Uniform(1, 2) : -Uniform(1, 2);
      s.twoTransmitters = settings.slips && i == 1;
      s.category = std::string(1, static_cast<char>('A' + Uniform(0, 3)));
      stations.push_back(s);
    }
  }

  bool Take(int a, int b, int band, int period) {
    return worked.insert({std::min(a, b), std::max(a, b), band, period}).second;
  }

  int MinuteIn(int period) {
    return kPeriodStart[period - 1] + Uniform(kEdgeMargin, kPeriodLength - 1 - kEdgeMargin);
  }

  // The clean contacts: random pairs, once per band and period each.
  void MakeContacts() {
    const int total = static_cast<int>(stations.size());
    const long wanted = static_cast<long>(settings.entrants) * settings.contactsPerLog / 2;
    long tries = 0;
    for (long made = 0; made < wanted && tries < wanted * 20; ++tries) {
      const int a = Uniform(0, total - 1), b = Uniform(0, total - 1);
      if (a == b || (!stations[static_cast<std::size_t>(a)].entrant &&
                     !stations[static_cast<std::size_t>(b)].entrant))
        continue;
      Event e;
      e.a = a;
      e.b = b;
      e.band = Uniform(0, 1);
      e.period = Uniform(1, 3);
      if (!Take(a, b, e.band, e.period)) continue;
      e.minute = MinuteIn(e.period);
      events.push_back(e);
      ++made;
    }
  }

  bool Entrant(int s) const { return stations[static_cast<std::size_t>(s)].entrant; }

  // A call one character from the station's that is nobody's.
  std::string BustedCallOf(int s) {
    const std::string& call = stations[static_cast<std::size_t>(s)].call;
    for (int attempt = 0; attempt < 50; ++attempt) {
      std::string busted = call;
      const std::size_t at =
          static_cast<std::size_t>(Uniform(3, static_cast<int>(call.size()) - 1));
      busted[at] = static_cast<char>('A' + Uniform(0, 25));
      if (busted != call && ClaimBusted(busted, s)) return busted;
    }
    return {};
  }

  void AddSlips() {
    if (!settings.slips) return;
    const std::size_t clean = events.size();
    // Dupes: a pair worked again later in the same period on the same band.
    for (std::size_t i = 0; i < clean; ++i) {
      Event& e = events[i];
      const int offset = e.minute - kPeriodStart[e.period - 1];
      if (!Chance(0.01) || offset > kPeriodLength - 1 - kEdgeMargin - 10) continue;
      e.protectedClean = true;
      Event d = e;
      d.dupe = true;
      d.minute = e.minute + Uniform(10, kPeriodLength - 1 - kEdgeMargin - offset);
      events.push_back(d);
    }
    for (std::size_t i = 0; i < clean; ++i) {
      Event& e = events[i];
      if (e.protectedClean || !Entrant(e.a)) continue;
      const double p = std::uniform_real_distribution<double>(0, 1)(random);
      if (p < 0.01 && Entrant(e.b)) {
        e.bustedCall = BustedCallOf(e.b);
        if (!e.bustedCall.empty()) e.slip = Slip::kBustedCall;
      } else if (p < 0.02 && Entrant(e.b)) {
        e.slip = Slip::kBustedSerial;
      } else if (p < 0.03 && Entrant(e.b)) {
        e.slip = Slip::kBustedDistrict;
      } else if (p < 0.04 && Entrant(e.b)) {
        e.slip = Slip::kMissing;
      } else if (p < 0.045) {
        e.slip = Slip::kBadLine;
      }
    }
    // A few contacts after the end, in both logs.
    for (int n = 0; n < std::max(1, settings.entrants / 20); ++n) {
      Event e;
      e.a = Uniform(0, settings.entrants - 1);
      e.b = (e.a + 1) % static_cast<int>(stations.size());
      e.band = Uniform(0, 1);
      e.minute = kAfterEnd + Uniform(0, 20);
      events.push_back(e);
    }
    // Silent stations worked by only one entrant: unique in that log.
    if (settings.silentStations > 0) {
      const int s = settings.entrants;  // the first silent station: one contact only
      for (Event& e : events) {
        if (e.a == s || e.b == s) e.b = e.a = -1;
      }
      events.erase(
          std::remove_if(events.begin(), events.end(), [](const Event& e) { return e.a < 0; }),
          events.end());
      Event e;
      e.a = 0;
      e.b = s;
      e.band = 0;
      e.period = 2;
      e.minute = MinuteIn(2);
      events.push_back(e);
    }
  }

  // Each side's serials, in the order of the true times.
  void NumberSerials() {
    std::vector<std::vector<std::pair<int, int>>> byStation(stations.size());  // minute, event
    for (std::size_t i = 0; i < events.size(); ++i) {
      byStation[static_cast<std::size_t>(events[i].a)].push_back(
          {events[i].minute, static_cast<int>(i)});
      byStation[static_cast<std::size_t>(events[i].b)].push_back(
          {events[i].minute, static_cast<int>(i)});
    }
    for (std::size_t s = 0; s < stations.size(); ++s) {
      std::sort(byStation[s].begin(), byStation[s].end());
      int serial = 0;
      for (auto [minute, i] : byStation[s]) {
        Event& e = events[static_cast<std::size_t>(i)];
        (e.a == static_cast<int>(s) ? e.serialA : e.serialB) = ++serial;
      }
    }
  }
};

std::string Serial(int n) {
  std::string s = std::to_string(n);
  return std::string(s.size() < 3 ? 3 - s.size() : 0, '0') + s;
}

std::string Clock(int minuteOfDay) {
  const int m = ((minuteOfDay % 1440) + 1440) % 1440;
  char text[8];
  std::snprintf(text, sizeof text, "%02d%02d", m / 60, m % 60);
  return text;
}

// One side's line of a contact: `self` logs it, `other` is worked.
SimLine LineOf(const Builder& b, const Event& e, bool sideA) {
  const Station& self = b.stations[static_cast<std::size_t>(sideA ? e.a : e.b)];
  const Station& other = b.stations[static_cast<std::size_t>(sideA ? e.b : e.a)];
  SimLine l;
  l.minute = e.minute + self.clockOffset;
  l.period = e.period;
  l.band = e.band;
  const int sent = sideA ? e.serialA : e.serialB, received = sideA ? e.serialB : e.serialA;
  std::string call = other.call, district = other.district;
  int serial = received;
  std::string kHz = e.band == 0 ? "3650" : "7080";
  if (sideA) {
    if (e.slip == Slip::kBustedCall) call = e.bustedCall;
    if (e.slip == Slip::kBustedSerial) serial = received + 10;
    if (e.slip == Slip::kBustedDistrict) {
      district = other.district == kDistricts[0] ? kDistricts[1] : kDistricts[0];
    }
    if (e.slip == Slip::kBadLine) {
      kHz = "14200";
      l.readable = false;
    }
  }
  l.loggedCall = call;
  l.district = district;
  l.text = "QSO: " + kHz + " PH 2026-12-26 " + Clock(l.minute) + " " + self.call + " 59 " +
           Serial(sent) + " " + self.district + " " + call + " 59 " + Serial(serial) + " " +
           district;
  if (self.twoTransmitters) l.text += (sent % 2 == 0) ? " 0" : " 1";
  return l;
}

// The truth of one side's line, before uniques are known.
std::string FindingOf(const Builder& b, const Event& e, bool sideA) {
  if (sideA && e.slip == Slip::kBadLine) return "BAD-LINE";
  if (e.period == 0) return "OUT-OF-PERIOD";
  if (e.dupe) return "DUPE";
  if (sideA) {
    if (e.slip == Slip::kBustedCall) return "BUSTED-CALL";
    if (e.slip == Slip::kBustedSerial || e.slip == Slip::kBustedDistrict) return "BUSTED-EXCHANGE";
    if (e.slip == Slip::kMissing) return "NIL";
  } else if (e.slip == Slip::kBadLine && b.Entrant(e.a)) {
    return "NIL";  // the other log's line cannot be read
  }
  return "";
}

TrueScore ScoreOf(const std::vector<SimLine>& lines, const std::string& own, bool claim) {
  TrueScore s;
  std::set<std::tuple<int, int, std::string>> mults;
  for (const SimLine& l : lines) {
    const bool counts = claim ? l.scored : (l.finding.empty() || l.finding == "UNIQUE");
    if (!counts) continue;
    ++s.qsos;
    if (l.district != own) mults.insert({l.period, l.band, l.district});
  }
  s.points = 2 * s.qsos;
  s.multipliers = static_cast<int>(mults.size());
  s.score = s.points * s.multipliers;
  return s;
}

std::string LogText(const Station& s, const std::vector<SimLine>& lines, int64_t claimed,
                    const std::string& lineEnd) {
  std::string out;
  auto add = [&](const std::string& line) { out += line + lineEnd; };
  add("START-OF-LOG: 3.0");
  add("CONTEST: KALDERON-TEST");
  add("CALLSIGN: " + s.call);
  add("CATEGORY-OPERATOR: " + std::string(s.twoTransmitters ? "MULTI-OP" : "SINGLE-OP"));
  if (s.twoTransmitters) add("CATEGORY-TRANSMITTER: TWO");
  add("CATEGORY-BAND: ALL");
  add("CATEGORY-MODE: SSB");
  add("CLAIMED-SCORE: " + std::to_string(claimed));
  add("X-CATEGORY: " + s.category);
  add("CREATED-BY: KALDERON-SIMULATOR");
  for (const SimLine& l : lines) add(l.text);
  add("END-OF-LOG:");
  return out;
}

// The header lines before the first QSO line of LogText.
int HeaderLines(const Station& s) {
  return s.twoTransmitters ? 10 : 9;
}

}  // namespace

SimulatedContest SimulateContest(const SimulatorSettings& settings) {
  Builder b{settings, std::mt19937_64(settings.seed), {}, {}, {}, {}};
  b.MakeStations();
  b.MakeContacts();
  b.AddSlips();
  b.NumberSerials();
  std::vector<std::vector<SimLine>> lines(b.stations.size());
  for (const Event& e : b.events) {
    for (bool sideA : {true, false}) {
      const int self = sideA ? e.a : e.b;
      if (!b.Entrant(self) || (!sideA && e.slip == Slip::kMissing)) continue;
      SimLine l = LineOf(b, e, sideA);
      l.finding = FindingOf(b, e, sideA);
      l.scored = l.readable && e.period != 0 && !e.dupe;
      lines[static_cast<std::size_t>(self)].push_back(l);
    }
  }
  // Uniques: a silent station's call in one log only.
  std::unordered_map<std::string, std::set<int>> logsOf;
  for (std::size_t s = 0; s < lines.size(); ++s) {
    for (const SimLine& l : lines[s]) {
      if (l.readable) logsOf[l.loggedCall].insert(static_cast<int>(s));
    }
  }
  std::unordered_set<std::string> entrants;
  for (const Station& s : b.stations) {
    if (s.entrant) entrants.insert(s.call);
  }
  SimulatedContest contest;
  const char* lineEnds[] = {"\r\n", "\n", "\r"};
  for (std::size_t s = 0; s < lines.size(); ++s) {
    const Station& station = b.stations[s];
    if (!station.entrant) continue;
    std::vector<SimLine>& log = lines[s];
    std::stable_sort(log.begin(), log.end(),
                     [](const SimLine& x, const SimLine& y) { return x.minute < y.minute; });
    for (std::size_t n = 0; n < log.size(); ++n) {
      SimLine& l = log[n];
      if (l.finding.empty() && !entrants.count(l.loggedCall) && logsOf[l.loggedCall].size() == 1) {
        l.finding = "UNIQUE";
      }
      if (!l.finding.empty()) {
        contest.findings.push_back(
            {station.call, HeaderLines(station) + static_cast<int>(n) + 1, l.finding});
        ++contest.slipCounts[l.finding];
      }
    }
    int64_t claimed = ScoreOf(log, station.district, true).score;
    if (settings.slips && s == 2) {
      claimed += 10;
      contest.wrongClaims.push_back(station.call);
    }
    const std::string lineEnd = settings.mixedLineEnds ? lineEnds[s % 3] : "\r\n";
    contest.files[station.call + ".log"] = LogText(station, log, claimed, lineEnd);
    contest.scores[station.call] = ScoreOf(log, station.district, false);
    contest.categories[station.call] = station.category;
  }
  std::sort(contest.findings.begin(), contest.findings.end());
  return contest;
}

void WriteContestFiles(const SimulatedContest& contest, const std::string& directory) {
  for (const auto& [name, bytes] : contest.files) {
    std::ofstream out(directory + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + directory + "/" + name);
  }
}

}  // namespace kal::test
