#include "core/log_check.h"

#include <algorithm>
#include <map>
#include <set>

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

// A log call as the checks see it: its first contact and how often it was logged.
struct LoggedCall {
  int firstContact = 0;
  int times = 0;
};

void CheckDatabase(const std::map<std::string, LoggedCall>& calls,
                   const std::vector<std::string>& knownCalls, std::vector<CheckFinding>& out) {
  if (knownCalls.empty()) return;  // nothing to compare with
  const std::set<std::string> known(knownCalls.begin(), knownCalls.end());
  for (const auto& [call, seen] : calls) {
    const std::string key = DatabaseKey(call);
    if (known.count(key) != 0) continue;
    std::string detail = "not in CALLS.DAT";
    if (seen.times > 1) detail += " (logged " + std::to_string(seen.times) + " times)";
    out.push_back({seen.firstContact, CheckKind::kNotInDatabase, call, detail});
    for (const std::string& other : known) {
      if (OneCharacterApart(key, other)) {
        out.push_back({seen.firstContact, CheckKind::kNearDatabase, call,
                       "one character from " + other + " in CALLS.DAT"});
      }
    }
  }
}

// Pairs of log calls one character apart that CALLS.DAT does not know (a call it knows is a
// real station, and a slip of one is told against CALLS.DAT): the later one is told, naming
// the earlier.
void CheckLogCalls(const std::map<std::string, LoggedCall>& calls,
                   const std::vector<std::string>& knownCalls, std::vector<CheckFinding>& out) {
  const std::set<std::string> known(knownCalls.begin(), knownCalls.end());
  auto unknown = [&known](const std::string& call) { return known.count(DatabaseKey(call)) == 0; };
  for (auto a = calls.begin(); a != calls.end(); ++a) {
    if (!unknown(a->first)) continue;
    for (auto b = std::next(a); b != calls.end(); ++b) {
      if (!unknown(b->first) || !OneCharacterApart(a->first, b->first)) continue;
      const auto& [told, other] =
          a->second.firstContact > b->second.firstContact ? std::pair(a, b) : std::pair(b, a);
      out.push_back({told->second.firstContact, CheckKind::kNearLogCall, told->first,
                     "one character from " + other->first + " (" +
                         QsoText(other->second.firstContact) + ")"});
    }
  }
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

std::vector<CheckFinding> CheckLog(const ContestLog& log,
                                   const std::vector<std::string>& knownCalls) {
  std::vector<CheckFinding> out;
  const int stored = std::clamp<int>(log.nextIndex - 1, 0, static_cast<int>(log.records.size()));
  std::map<std::string, LoggedCall> calls;
  std::map<std::string, std::pair<std::string, int>> firstDistrict;  // call: district, contact
  std::map<std::pair<std::string, std::string>, int> firstSerial;    // call, serial: contact
  for (int i = 1; i <= stored; ++i) {
    const QsoRecord& r = log.Slot(i);
    const std::string call = Trimmed(r.call.view());
    if (r.district == kInvalidMark) {
      out.push_back({i, CheckKind::kInvalid, call, "marked invalid"});
      continue;
    }
    if (call.empty()) continue;
    LoggedCall& seen = calls[call];
    if (seen.times++ == 0) seen.firstContact = i;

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
  }
  CheckDatabase(calls, knownCalls, out);
  CheckLogCalls(calls, knownCalls, out);
  std::stable_sort(out.begin(), out.end(), [](const CheckFinding& a, const CheckFinding& b) {
    return a.contact != b.contact ? a.contact < b.contact : a.kind < b.kind;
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
