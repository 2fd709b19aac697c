#include "judge/cross_check.h"

#include <algorithm>
#include <cstdlib>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "core/call_sign.h"
#include "core/log_check.h"

namespace kal::judge {
namespace {

// What the check keeps for each line while it runs.
struct Contact {
  int callId = -1;    // the other station, -1 for a line that is no contact
  int otherLog = -1;  // the other station's log, -1 when it sent none
  bool dupe = false;
  bool busted = false;  // matched with the log of a call one character from the logged one
  LineRef partner;
  LineRef firstWorked;  // a dupe's earlier contact
};

struct CallInfo {
  std::string station;
  int firstLog = -1;
  bool inSeveralLogs = false;
};

// The most lines of one log with one other station a busted call's search looks at.
constexpr int kMaxLinesOfAPair = 64;

uint64_t PairKey(int log, int other) {
  return static_cast<uint64_t>(static_cast<uint32_t>(log)) << 32 | static_cast<uint32_t>(other);
}

// A line of one log with another entrant, as the pairs are sorted: by the two logs, then
// band, time and line.
struct PairLine {
  uint64_t key = 0;  // PairKey(log, other log)
  int64_t minute = 0;
  int band = 0;
  int line = 0;
  auto Order() const { return std::tie(key, band, minute, line); }
};

struct CheckState {
  const std::vector<SubmittedLog>& logs;
  const JudgeOptions& options;
  std::vector<std::vector<Contact>> contacts;  // [log][line]
  std::vector<std::vector<LineVerdict>> verdicts;
  std::vector<CallInfo> calls;
  std::unordered_map<std::string, int> entrantOf;  // station: log
  // The lines of each log with each other entrant, sorted.
  std::vector<PairLine> pairs;

  const LogLine& Line(LineRef r) const {
    return logs[static_cast<std::size_t>(r.log)].lines[static_cast<std::size_t>(r.line)];
  }
  // The lines of log `log` with the entrant `other`.
  std::span<const PairLine> PairLines(int log, int other) const {
    const uint64_t key = PairKey(log, other);
    auto low = std::lower_bound(pairs.begin(), pairs.end(), key,
                                [](const PairLine& p, uint64_t k) { return p.key < k; });
    auto high = std::upper_bound(low, pairs.end(), key,
                                 [](uint64_t k, const PairLine& p) { return k < p.key; });
    return {low, high};
  }
  Contact& ContactAt(LineRef r) {
    return contacts[static_cast<std::size_t>(r.log)][static_cast<std::size_t>(r.line)];
  }
};

void Link(CheckState& s, LineRef a, LineRef b) {
  s.ContactAt(a).partner = b;
  s.ContactAt(b).partner = a;
}

// Calls, periods, dupes and the lines of each pair of entrants.
void IndexLines(CheckState& s) {
  std::unordered_map<std::string, int> callIds;
  for (std::size_t li = 0; li < s.logs.size(); ++li) {
    const SubmittedLog& log = s.logs[li];
    const int logIndex = static_cast<int>(li);
    s.contacts[li].resize(log.lines.size());
    s.verdicts[li].resize(log.lines.size());
    std::unordered_map<uint64_t, int> worked;  // call, band, period: first line
    for (std::size_t n = 0; n < log.lines.size(); ++n) {
      const LogLine& line = log.lines[n];
      if (!line.readable) continue;
      Contact& c = s.contacts[li][n];
      std::string station = core::StationOfCall(line.Field(line.fields.call));
      auto [at, added] = callIds.try_emplace(station, static_cast<int>(s.calls.size()));
      if (added) s.calls.push_back({station, logIndex, false});
      c.callId = at->second;
      CallInfo& info = s.calls[static_cast<std::size_t>(c.callId)];
      if (info.firstLog != logIndex) info.inSeveralLogs = true;
      auto entrant = s.entrantOf.find(station);
      if (entrant != s.entrantOf.end()) {
        c.otherLog = entrant->second;
        s.pairs.push_back({PairKey(logIndex, c.otherLog), line.fields.minute, line.fields.band,
                           static_cast<int>(n)});
      }
      const int period = PeriodOfMinute(s.options, line.fields.minuteOfDay);
      s.verdicts[li][n].period = period;
      if (period == 0 || line.ignored) continue;
      const uint64_t key = static_cast<uint64_t>(c.callId) << 4 |
                           static_cast<uint64_t>(line.fields.band) << 2 |
                           static_cast<uint64_t>(period);
      auto [first, isFirst] = worked.try_emplace(key, static_cast<int>(n));
      if (!isFirst) {
        c.dupe = true;
        c.firstWorked = {logIndex, first->second};
      }
    }
  }
}

// Pairs the lines of two logs with each other one to one: the same band, times within the
// window, each line with the earliest free one of the other log that fits.
void MatchPair(CheckState& s, int a, std::span<const PairLine> mine, int b,
               std::span<const PairLine> theirs) {
  std::size_t next = 0;  // their first line not yet taken or passed
  for (const PairLine& x : mine) {
    while (next < theirs.size()) {
      const PairLine& y = theirs[next];
      if (y.band > x.band || (y.band == x.band && y.minute >= x.minute - s.options.window)) break;
      ++next;
    }
    if (next == theirs.size()) continue;
    const PairLine& y = theirs[next];
    if (y.band != x.band || y.minute > x.minute + s.options.window) continue;
    Link(s, {a, x.line}, {b, y.line});
    ++next;
  }
}

void MatchEntrants(CheckState& s) {
  std::sort(s.pairs.begin(), s.pairs.end(),
            [](const PairLine& x, const PairLine& y) { return x.Order() < y.Order(); });
  for (std::size_t i = 0; i < s.pairs.size();) {
    std::size_t end = i;
    while (end < s.pairs.size() && s.pairs[end].key == s.pairs[i].key) ++end;
    const int a = static_cast<int>(s.pairs[i].key >> 32);
    const int b = static_cast<int>(s.pairs[i].key & 0xFFFFFFFFu);
    if (a < b) {
      MatchPair(s, a, std::span<const PairLine>(s.pairs).subspan(i, end - i), b, s.PairLines(b, a));
    }
    i = end;
  }
}

// The texts one character left out of a call: with the call itself, the keys under which
// calls one character apart meet.
template <typename Visit>
void ForEachMeetingKey(std::string_view call, Visit&& visit) {
  visit(std::string(call));
  std::string text(call);
  for (std::size_t i = 0; i < call.size(); ++i) {
    if (i > 0 && call[i] == call[i - 1]) continue;
    text.erase(i, 1);
    visit(text);
    text.insert(i, 1, call[i]);
  }
}

// The free line of log `c` with station `a` on the band nearest in time to `f`, within the
// window.
int NearestFreeLine(CheckState& s, int c, int a, const QsoFields& f, int64_t& distance) {
  const std::span<const PairLine> lines = s.PairLines(c, a);
  // Sorted by band and time: from the window's first minute on, and no more lines than a
  // real pair of stations has (a hand-made file may hold thousands in one minute).
  const int64_t from = f.minute - s.options.window;
  auto it = std::lower_bound(lines.begin(), lines.end(), f,
                             [from](const PairLine& p, const QsoFields& q) {
                               return p.band < q.band || (p.band == q.band && p.minute < from);
                             });
  int best = -1;
  for (int looked = 0; it != lines.end() && looked < kMaxLinesOfAPair; ++it, ++looked) {
    const PairLine& p = *it;
    if (p.band != f.band || p.minute > f.minute + s.options.window) break;
    if (s.ContactAt({c, p.line}).partner.log >= 0) continue;
    const int64_t d = std::llabs(p.minute - f.minute);
    if (best >= 0 && d >= distance) continue;
    best = p.line;
    distance = d;
  }
  return best;
}

// The entrants' logs under each key their calls meet at.
using MeetingIndex = std::unordered_map<std::string, std::vector<int>>;

// The free line of an entrant one character from `station` that holds log a's contact `f`
// with it: the nearest in time, of the first such entrant in log order.
LineRef BustedPartner(CheckState& s, const MeetingIndex& meeting, int a, const std::string& station,
                      const QsoFields& f) {
  LineRef best;
  int64_t bestDistance = 0;
  std::unordered_set<int> seen;
  ForEachMeetingKey(station, [&](const std::string& key) {
    auto found = meeting.find(key);
    if (found == meeting.end()) return;
    for (int other : found->second) {
      if (other == a || !seen.insert(other).second ||
          !core::OneCharacterApart(station, s.logs[static_cast<std::size_t>(other)].station)) {
        continue;
      }
      int64_t d = 0;
      const int line = NearestFreeLine(s, other, a, f, d);
      const bool better =
          best.log < 0 || d < bestDistance || (d == bestDistance && other < best.log);
      if (line < 0 || !better) continue;
      best = {other, line};
      bestDistance = d;
    }
  });
  return best;
}

// A line with a call that sent no log, held by the log of a call one character from it:
// the busted line loses it, the other station keeps its contact.
void FindBustedCalls(CheckState& s) {
  MeetingIndex meeting;
  for (std::size_t li = 0; li < s.logs.size(); ++li) {
    ForEachMeetingKey(s.logs[li].station, [&](const std::string& key) {
      meeting[key].push_back(static_cast<int>(li));
    });
  }
  for (std::size_t li = 0; li < s.logs.size(); ++li) {
    const int a = static_cast<int>(li);
    for (std::size_t n = 0; n < s.logs[li].lines.size(); ++n) {
      Contact& c = s.contacts[li][n];
      if (c.callId < 0 || c.otherLog >= 0 || c.partner.log >= 0) continue;
      const std::string& station = s.calls[static_cast<std::size_t>(c.callId)].station;
      const LineRef best = BustedPartner(s, meeting, a, station, s.logs[li].lines[n].fields);
      if (best.log < 0) continue;
      Link(s, {a, static_cast<int>(n)}, best);
      c.busted = true;
    }
  }
}

std::string LineOf(const CheckState& s, LineRef r) {
  return s.logs[static_cast<std::size_t>(r.log)].call + " line " +
         std::to_string(
             s.logs[static_cast<std::size_t>(r.log)].lines[static_cast<std::size_t>(r.line)].line);
}

// HHMM of a minute of the day.
std::string ClockText(int minuteOfDay) {
  const int h = minuteOfDay / 60, m = minuteOfDay % 60;
  return {static_cast<char>('0' + h / 10), static_cast<char>('0' + h % 10),
          static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10)};
}

std::string DistrictText(std::string_view d) {
  return d == "-" ? "no district" : std::string(d);
}

// The finding of a confirmed contact: its exchange against what the other log sent.
void CheckExchange(const CheckState& s, const LogLine& line, LineRef partner, LineVerdict& v) {
  const LogLine& other = s.Line(partner);
  const std::string_view sentSerial = other.Field(other.fields.sentSerial);
  const std::string_view sentDistrict = other.Field(other.fields.sentDistrict);
  if (SameSerial(line.Field(line.fields.serial), sentSerial) &&
      line.Field(line.fields.district) == sentDistrict) {
    return;
  }
  v.finding = Finding::kBustedExchange;
  v.detail = "sent " + std::string(sentSerial) + " " + DistrictText(sentDistrict) + " (" +
             LineOf(s, partner) + ")";
}

// The finding of a contact line of a period that is no dupe and no busted call.
void JudgeContact(const CheckState& s, const LogLine& line, const Contact& c, LineVerdict& v) {
  if (c.partner.log >= 0) {
    CheckExchange(s, line, c.partner, v);
  } else if (c.otherLog >= 0) {
    v.finding = Finding::kNil;
    v.detail = "not in the log of " + s.logs[static_cast<std::size_t>(c.otherLog)].call;
  } else if (!s.calls[static_cast<std::size_t>(c.callId)].inSeveralLogs) {
    v.finding = Finding::kUnique;
    v.detail =
        s.calls[static_cast<std::size_t>(c.callId)].station + " is in no other log and sent none";
  }
  v.stands =
      v.finding == Finding::kNone || (v.finding == Finding::kUnique && !s.options.removeUniques);
}

void Judge(CheckState& s, int a, int n) {
  const SubmittedLog& log = s.logs[static_cast<std::size_t>(a)];
  const LogLine& line = log.lines[static_cast<std::size_t>(n)];
  const Contact& c = s.contacts[static_cast<std::size_t>(a)][static_cast<std::size_t>(n)];
  LineVerdict& v = s.verdicts[static_cast<std::size_t>(a)][static_cast<std::size_t>(n)];
  v.partner = c.partner;
  if (!line.readable) {
    v.finding = Finding::kBadLine;
    v.detail = log.problems[static_cast<std::size_t>(line.problem)];
  } else if (line.ignored) {
    // X-QSO: not claimed, so it neither scores nor loses.
  } else if (v.period == 0) {
    v.finding = Finding::kOutOfPeriod;
    v.detail = ClockText(line.fields.minuteOfDay) + " is in no contest period";
  } else if (c.dupe) {
    v.finding = Finding::kDupe;
    v.earlier = c.firstWorked;
    v.detail = "worked on " + std::string(BandName(line.fields.band)) + " in period " +
               std::to_string(v.period) + " at " + LineOf(s, c.firstWorked);
  } else if (c.busted) {
    v.finding = Finding::kBustedCall;
    v.detail = "most likely " + s.logs[static_cast<std::size_t>(c.partner.log)].call + " (" +
               LineOf(s, c.partner) + ")";
  } else {
    JudgeContact(s, line, c, v);
  }
}

}  // namespace

std::string_view FindingName(Finding finding) {
  switch (finding) {
    case Finding::kNone:
      return "";
    case Finding::kNil:
      return "NIL";
    case Finding::kBustedCall:
      return "BUSTED-CALL";
    case Finding::kBustedExchange:
      return "BUSTED-EXCHANGE";
    case Finding::kUnique:
      return "UNIQUE";
    case Finding::kDupe:
      return "DUPE";
    case Finding::kOutOfPeriod:
      return "OUT-OF-PERIOD";
    case Finding::kBadLine:
      return "BAD-LINE";
  }
  return "";
}

std::vector<LogVerdict> CrossCheckLogs(const std::vector<SubmittedLog>& logs,
                                       const JudgeOptions& options) {
  CheckState s{logs, options, {}, {}, {}, {}, {}};
  s.contacts.resize(logs.size());
  s.verdicts.resize(logs.size());
  for (std::size_t li = 0; li < logs.size(); ++li) {
    s.entrantOf.emplace(logs[li].station, static_cast<int>(li));
  }
  IndexLines(s);
  MatchEntrants(s);
  FindBustedCalls(s);
  std::vector<LogVerdict> out(logs.size());
  for (std::size_t li = 0; li < logs.size(); ++li) {
    for (std::size_t n = 0; n < logs[li].lines.size(); ++n) {
      Judge(s, static_cast<int>(li), static_cast<int>(n));
    }
    out[li].lines = std::move(s.verdicts[li]);
  }
  return out;
}

}  // namespace kal::judge
