#pragma once
// Every entrant's contacts checked against the other entrants' logs: each line's finding
// (NIL, busted call or exchange, unique, dupe, out of period, bad line) and the other log's
// line of the same contact. Hash lookups only: the work grows with the contacts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "judge/judge_options.h"
#include "judge/submitted_log.h"

namespace kal::judge {

enum class Finding : uint8_t {
  kNone,
  kNil,
  kBustedCall,
  kBustedExchange,
  kUnique,
  kDupe,
  kOutOfPeriod,
  kBadLine,
};

// The name of a finding as checks.csv writes it ("NIL", "BUSTED-CALL", ...).
std::string_view FindingName(Finding finding);

// A line of one of the logs: the log's index and the line's index in its lines.
struct LineRef {
  int log = -1;
  int line = -1;
  bool operator==(const LineRef&) const = default;
};

struct LineVerdict {
  Finding finding = Finding::kNone;
  int period = 0;       // 1 to 3, 0 for none
  bool stands = false;  // the contact scores
  LineRef partner;      // the other log's line of this contact, when one was found
  LineRef earlier;      // a dupe's earlier contact in the same log
  std::string detail;   // the evidence
};

struct LogVerdict {
  std::vector<LineVerdict> lines;  // one per line of the log, in its order
};

// The logs must be of different stations.
std::vector<LogVerdict> CrossCheckLogs(const std::vector<SubmittedLog>& logs,
                                       const JudgeOptions& options);

}  // namespace kal::judge
