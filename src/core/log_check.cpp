#include "core/log_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "core/call_index.h"
#include "core/call_sign.h"
#include "core/qso_time.h"

namespace kal::core {
namespace {

constexpr std::size_t kDatabaseCallLength = 8;  // CALLS.DAT keeps a call's first 8 characters
constexpr std::size_t kCallColumn = 14;

std::string Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string DatabaseKey(std::string_view call) {
  return Trimmed(call.substr(0, std::min(call.size(), kDatabaseCallLength)));
}

std::string QsoText(int contact) {
  return "QSO " + std::to_string(contact);
}

std::string KiloHertz(uint32_t hz) {
  return std::to_string(hz / 1000) + " kHz";
}

std::optional<int> SerialValue(std::string_view serial) {
  if (serial.empty()) return std::nullopt;
  int value = 0;
  for (char ch : serial) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  return value;
}

// A log call as the checks see it: its first contact, how often it was logged and the
// district of its first contact that had one.
struct LoggedCall {
  int firstContact = 0;
  int times = 0;
  std::string district;
};
using LoggedCalls = std::unordered_map<std::string, LoggedCall>;

bool Unknown(const CallIndex& known, const std::string& call) {
  return !known.Holds(DatabaseKey(call));
}

// Each call that CALLS.DAT does not know, and the CALLS.DAT calls one character from it. Each
// call's variants are looked up in the index, so the work grows with the log, not the file.
void CheckDatabase(const LoggedCalls& calls, const CallIndex& known,
                   std::vector<CheckFinding>& out) {
  if (known.size() == 0) return;  // nothing to compare with
  for (const auto& [call, seen] : calls) {
    const std::string key = DatabaseKey(call);
    if (known.Holds(key)) continue;
    std::string detail = "not in CALLS.DAT";
    if (seen.times > 1) detail += " (logged " + std::to_string(seen.times) + " times)";
    out.push_back({seen.firstContact, CheckKind::kNotInDatabase, call, detail});
    std::set<std::string> near;
    ForEachOneCharacterVariant(key, [&](const std::string& variant) {
      // CALLS.DAT holds no call longer than its call part.
      if (variant.size() <= kDatabaseCallLength && known.Holds(variant)) near.insert(variant);
    });
    if (near.empty()) continue;
    std::string names;
    int named = 0;
    for (const std::string& other : near) {
      if (named == kMaxNearDatabaseCalls) break;
      names += (named++ == 0 ? "" : ", ") + other;
    }
    std::string more;
    if (near.size() > static_cast<std::size_t>(named)) {
      more = " and " + std::to_string(near.size() - static_cast<std::size_t>(named)) + " more";
    }
    out.push_back({seen.firstContact, CheckKind::kNearDatabase, call,
                   "one character from " + names + more + " in CALLS.DAT"});
  }
}

// A pair of log calls one character apart: the suspect is the one that looks like the slip.
struct NearPair {
  const std::string* suspect;
  const LoggedCall* suspectSeen;
  const std::string* other;
  const LoggedCall* otherSeen;
};

// Likelier slips first: a station logged with the same district as the other call, then one
// logged rarely next to one logged often, then the more often the other was logged.
bool Likelier(const NearPair& a, const NearPair& b) {
  auto differ = [](const NearPair& p) {
    return !p.suspectSeen->district.empty() && !p.otherSeen->district.empty() &&
           p.suspectSeen->district != p.otherSeen->district;
  };
  if (differ(a) != differ(b)) return !differ(a);
  // other/suspect of a against that of b, without division.
  const long long ratioA = static_cast<long long>(a.otherSeen->times) * b.suspectSeen->times;
  const long long ratioB = static_cast<long long>(b.otherSeen->times) * a.suspectSeen->times;
  if (ratioA != ratioB) return ratioA > ratioB;
  if (a.otherSeen->times != b.otherSeen->times) return a.otherSeen->times > b.otherSeen->times;
  if (a.suspectSeen->firstContact != b.suspectSeen->firstContact) {
    return a.suspectSeen->firstContact < b.suspectSeen->firstContact;
  }
  return *a.other < *b.other;
}

// Pairs of log calls one character apart that CALLS.DAT does not know (a call it knows is a
// real station, and a slip of one is told against CALLS.DAT). Two calls each logged more than
// once are two stations; of the rest the likeliest slips are told, at the call logged fewer
// times (of two logged as often, at the later one), naming the other; one line per call.
void CheckLogCalls(const LoggedCalls& calls, const CallIndex& known,
                   std::vector<CheckFinding>& out) {
  // The log calls CALLS.DAT does not know, numbered for the lookups.
  std::vector<const std::pair<const std::string, LoggedCall>*> unknown;
  CallIndex numbers(calls.size());
  for (const auto& entry : calls) {
    if (!Unknown(known, entry.first)) continue;
    numbers.Add(entry.first, static_cast<int>(unknown.size()));
    unknown.push_back(&entry);
  }
  std::vector<NearPair> pairs;
  for (const auto* entry : unknown) {
    const std::string& call = entry->first;
    const LoggedCall& seen = entry->second;
    ForEachOneCharacterVariant(call, [&](const std::string& variant) {
      const int number = numbers.Find(variant);
      if (number < 0) return;
      const auto& [otherCall, otherSeen] = *unknown[static_cast<std::size_t>(number)];
      if (!(call < otherCall)) return;  // each pair once
      if (seen.times > 1 && otherSeen.times > 1) return;
      const bool suspectIsThis = seen.times != otherSeen.times
                                     ? seen.times < otherSeen.times
                                     : seen.firstContact > otherSeen.firstContact;
      if (suspectIsThis) {
        pairs.push_back({&call, &seen, &otherCall, &otherSeen});
      } else {
        pairs.push_back({&otherCall, &otherSeen, &call, &seen});
      }
    });
  }
  std::sort(pairs.begin(), pairs.end(), Likelier);
  // One line per suspect call, naming the likeliest of the calls it may be a slip of.
  std::unordered_set<const std::string*> told;
  std::erase_if(pairs, [&told](const NearPair& p) { return !told.insert(p.suspect).second; });
  if (pairs.size() > static_cast<std::size_t>(kMaxNearLogFindings)) {
    pairs.resize(kMaxNearLogFindings);
  }
  for (const NearPair& p : pairs) {
    std::string where = QsoText(p.otherSeen->firstContact);
    if (p.otherSeen->times > 1)
      where += ", logged " + std::to_string(p.otherSeen->times) + " times";
    out.push_back({p.suspectSeen->firstContact, CheckKind::kNearLogCall, *p.suspect,
                   "one character from " + *p.other + " (" + where + ")"});
  }
}

struct Timed {
  int contact;
  int64_t minute;
  std::string time;
};

// Where the time goes back by more than a few minutes from one contact to the next, the one
// out of line is told: the earlier of the two when leaving it out mends the order, else the
// later one.
void CheckTimeOrder(const std::vector<Timed>& timed, std::vector<CheckFinding>& out,
                    const ContestLog& log) {
  std::set<int> told;
  for (std::size_t k = 1; k < timed.size(); ++k) {
    const Timed& a = timed[k - 1];
    const Timed& b = timed[k];
    if (b.minute >= a.minute - kTimeOrderMinutes) continue;
    const bool aOut = k >= 2 && b.minute >= timed[k - 2].minute - kTimeOrderMinutes;
    const bool bOut = k + 1 < timed.size() && a.minute <= timed[k + 1].minute + kTimeOrderMinutes;
    const bool tellA = aOut && !bOut;
    const Timed& odd = tellA ? a : b;
    if (!told.insert(odd.contact).second) continue;
    const Timed& neighbour = tellA ? b : a;
    out.push_back({odd.contact, CheckKind::kTimeOrder, Trimmed(log.Slot(odd.contact).call.view()),
                   "time " + odd.time + ", but " + QsoText(neighbour.contact) +
                       (tellA ? " after it at " : " before it at ") + neighbour.time});
  }
}

void CheckTimes(const ContestLog& log, int stored, std::vector<CheckFinding>& out) {
  std::vector<Timed> timed;
  for (int i = 1; i <= stored; ++i) {
    const QsoRecord& r = log.Slot(i);
    if (RecordStateOf(r) != RecordState::Contact) continue;  // listed as what it is
    const bool timeOk = IsQsoTime(r.time.view()), dateOk = IsQsoDate(r.date.view());
    if (timeOk && dateOk) {
      timed.push_back({i, *QsoMinute(r.date.view(), r.time.view()), r.time.str()});
      continue;
    }
    std::string what;
    if (!timeOk) what = "time \"" + r.time.str() + "\"";
    if (!dateOk) what += (what.empty() ? "date \"" : " and date \"") + r.date.str() + "\"";
    out.push_back({i, CheckKind::kImpossibleTime, Trimmed(r.call.view()),
                   "impossible " + what + " (Alt-F corrects it)"});
  }
  CheckTimeOrder(timed, out, log);
}

// Frequencies outside the contest's bands or the logged band, and contacts without one while
// others have one (a run of them told once, at its first contact).
void CheckFrequencies(const ContestLog& log, int stored, const SlotFrequencies& frequencies,
                      std::vector<CheckFinding>& out) {
  bool anyKnown = false;
  for (int i = 1; i <= stored; ++i) anyKnown = anyKnown || FrequencyOf(frequencies, i) != 0;
  if (!anyKnown) return;
  int runStart = 0, runEnd = 0;
  auto endRun = [&]() {
    if (runStart == 0) return;
    std::string detail = "no frequency kept";
    if (runEnd > runStart)
      detail += " (QSOs " + std::to_string(runStart) + "-" + std::to_string(runEnd) + ")";
    out.push_back(
        {runStart, CheckKind::kNoFrequency, Trimmed(log.Slot(runStart).call.view()), detail});
    runStart = 0;
  };
  for (int i = 1; i <= stored; ++i) {
    const QsoRecord& r = log.Slot(i);
    if (r.district == kInvalidMark) continue;
    const uint32_t hz = FrequencyOf(frequencies, i);
    if (hz == 0) {
      if (runStart == 0) runStart = i;
      runEnd = i;
      continue;
    }
    endRun();
    const int band = BandOfFrequency(hz);
    if (band == 0) {
      out.push_back({i, CheckKind::kOutsideBands, Trimmed(r.call.view()),
                     "frequency " + KiloHertz(hz) + " outside the contest's bands"});
    } else if (band != BandIndex(r.band.view())) {
      out.push_back({i, CheckKind::kOutsideBands, Trimmed(r.call.view()),
                     "frequency " + KiloHertz(hz) + ", but logged on " +
                         std::string(BandText(BandIndex(r.band.view()))) + " m"});
    }
  }
  endRun();
}

}  // namespace

std::vector<std::string> DatabaseCalls(std::string_view fileBytes) {
  std::vector<std::string> calls;
  std::size_t pos = 0;
  while (pos < fileBytes.size()) {
    std::size_t end = fileBytes.find('\n', pos);
    if (end == std::string_view::npos) end = fileBytes.size();
    std::string_view line = fileBytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string call = DatabaseKey(line);
    if (!call.empty()) calls.push_back(call);
    pos = end + 1;
  }
  return calls;
}

bool OneCharacterApart(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t front = 0;
  while (front < a.size() && a[front] == b[front]) ++front;
  if (a.size() == b.size()) {
    // Exactly one position differs.
    return front < a.size() && a.substr(front + 1) == b.substr(front + 1);
  }
  return a.substr(front) == b.substr(front + 1);  // one character added in b
}

CallIndex KnownCallIndex(const std::vector<std::string>& knownCalls) {
  CallIndex known(knownCalls.size());
  for (const std::string& call : knownCalls) known.Add(call, 0);
  return known;
}

std::vector<CheckFinding> CheckLog(const ContestLog& log,
                                   const std::vector<std::string>& knownCalls,
                                   const SlotFrequencies& frequencies) {
  return CheckLog(log, KnownCallIndex(knownCalls), frequencies);
}

std::vector<CheckFinding> CheckLog(const ContestLog& log, const CallIndex& known,
                                   const SlotFrequencies& frequencies) {
  std::vector<CheckFinding> out;
  const int stored = std::clamp<int>(log.nextIndex - 1, 0, static_cast<int>(log.records.size()));
  LoggedCalls calls;
  std::map<std::string, std::pair<std::string, int>> firstDistrict;  // call: district, contact
  std::map<std::pair<std::string, std::string>, int> firstSerial;    // call, serial: contact
  std::map<std::string, std::pair<int, int>> lastSerial;             // call: value, contact
  std::map<std::tuple<std::string, int, int>, int> firstOnBand;      // call, band, period
  for (int i = 1; i <= stored; ++i) {
    const QsoRecord& r = log.Slot(i);
    const std::string call = Trimmed(r.call.view());
    if (r.district == kInvalidMark) {
      out.push_back({i, CheckKind::kInvalid, call, "marked invalid"});
      continue;
    }
    const RecordState state = RecordStateOf(r);
    if (state == RecordState::Blank) {
      out.push_back({i, CheckKind::kBlankRecord, "", "blank record (no call)"});
      continue;
    }
    if (state == RecordState::Damaged) {
      out.push_back({i, CheckKind::kDamagedRecord, "", "damaged record: cannot be a contact"});
      continue;
    }
    if (CouldBeCallSign(call)) {
      LoggedCall& seen = calls[call];
      if (seen.times++ == 0) seen.firstContact = i;
      if (seen.district.empty()) seen.district = Trimmed(r.district.view());
    } else {
      out.push_back({i, CheckKind::kNotACall, call, "cannot be a call sign"});
    }

    const int band = BandIndex(r.band.view());
    auto [dupe, firstTime] = firstOnBand.try_emplace({StationOfCall(call), band, r.period}, i);
    if (!firstTime && r.points != 0) {
      out.push_back({i, CheckKind::kUnmarkedDupe, call,
                     "dupe of " + QsoText(dupe->second) + " (" + std::string(BandText(band)) +
                         " m, period " + std::to_string(r.period) + "), not marked"});
    }
    const std::string district = Trimmed(r.district.view());
    if (!district.empty()) {
      auto [at, isNew] = firstDistrict.try_emplace(call, district, i);
      if (!isNew && at->second.first != district) {
        out.push_back({i, CheckKind::kOtherDistrict, call,
                       "district " + district + ", but " + at->second.first + " in " +
                           QsoText(at->second.second)});
      }
    }
    const std::string serial = Trimmed(r.numberReceived.view());
    if (!serial.empty()) {
      auto [at, isNew] = firstSerial.try_emplace({call, serial}, i);
      if (!isNew) {
        out.push_back({i, CheckKind::kSerialRepeated, call,
                       "serial " + serial + " received again, first in " + QsoText(at->second)});
      }
    }
    if (std::optional<int> value = SerialValue(serial)) {
      auto [before, isFirst] = lastSerial.try_emplace(call, *value, i);
      if (!isFirst) {
        if (*value < before->second.first) {
          const QsoRecord& earlier = log.Slot(before->second.second);
          out.push_back({i, CheckKind::kSerialBackwards, call,
                         "serial " + serial + " after " + Trimmed(earlier.numberReceived.view()) +
                             " in " + QsoText(before->second.second)});
        }
        before->second = {*value, i};
      }
    }
  }
  CheckDatabase(calls, known, out);
  CheckLogCalls(calls, known, out);
  CheckTimes(log, stored, out);
  CheckFrequencies(log, stored, frequencies, out);
  std::sort(out.begin(), out.end(), [](const CheckFinding& a, const CheckFinding& b) {
    return std::tie(a.contact, a.kind, a.detail) < std::tie(b.contact, b.kind, b.detail);
  });
  return out;
}

std::string FindingText(const CheckFinding& finding) {
  std::string number = std::to_string(finding.contact);
  number.insert(0, number.size() < 4 ? 4 - number.size() : 0, ' ');
  std::string call = finding.call;
  call.resize(std::max(call.size(), kCallColumn), ' ');
  return "QSO " + number + "  " + call + "  " + finding.detail;
}

std::string CheckFileText(std::string_view logName, const std::vector<CheckFinding>& findings) {
  std::string out = "Log check of " + std::string(logName) +
                    ".LOG: " + std::to_string(findings.size()) + " to look at\r\n\r\n";
  if (findings.empty()) out += std::string(kNoFindings) + "\r\n";
  for (const CheckFinding& f : findings) out += FindingText(f) + "\r\n";
  return out;
}

}  // namespace kal::core
