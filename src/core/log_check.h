#pragma once
// CHECKLOG: the contacts an operator should look at before the log is sent. Nothing in the
// log changes.
#include <string>
#include <string_view>
#include <vector>

#include "core/call_index.h"
#include "core/contest_log.h"
#include "core/frequency_file.h"

namespace kal::core {

enum class CheckKind {
  kNotInDatabase,    // the call is not in CALLS.DAT
  kNearDatabase,     // one character away from a call in CALLS.DAT
  kNearLogCall,      // one character away from another log call, neither in CALLS.DAT
  kOtherDistrict,    // the same station logged with a different district before
  kSerialRepeated,   // the same serial received from the same station before
  kInvalid,          // marked invalid
  kUnmarkedDupe,     // the same call, band and period as an earlier contact, still scoring
  kSerialBackwards,  // a lower serial than at the station's contact before
  kNotACall,         // the text cannot be a call sign
  kImpossibleTime,   // the time or the date is no real one
  kTimeOrder,        // the time is out of order with the contacts around it
  kOutsideBands,     // the kept frequency is outside the contest's bands or the logged band
  kNoFrequency,      // no frequency kept while other contacts have one
  kBlankRecord,      // a record without a call (zero-filled, as a power cut may leave)
  kDamagedRecord,    // a record that cannot be a contact (no such band or period, bytes no
                     // key types in its call)
};

struct CheckFinding {
  int contact = 0;  // the contact the line is about
  CheckKind kind = CheckKind::kInvalid;
  std::string call;
  std::string detail;  // the other call, district or serial, and where it was seen
};

// How far (in minutes) a contact's time may go back behind the contact before it.
inline constexpr int kTimeOrderMinutes = 5;
// The most "one character from" lines between log calls: the likeliest slips only.
inline constexpr int kMaxNearLogFindings = 10;
// The most CALLS.DAT calls named for one unknown call.
inline constexpr int kMaxNearDatabaseCalls = 3;

// The calls of CALLS.DAT's bytes: each line's first 8 characters without trailing blanks.
std::vector<std::string> DatabaseCalls(std::string_view fileBytes);
// Every finding for contacts 1..nextIndex-1, by contact number, then in the order of CheckKind.
// `frequencies` are the kept frequencies of the slots (none known: no frequency check).
std::vector<CheckFinding> CheckLog(const ContestLog& log,
                                   const std::vector<std::string>& knownCalls,
                                   const SlotFrequencies& frequencies = {});
// The same against the known calls indexed once (KnownCallIndex), kept for many runs.
std::vector<CheckFinding> CheckLog(const ContestLog& log, const CallIndex& known,
                                   const SlotFrequencies& frequencies = {});
// The calls indexed for CheckLog.
CallIndex KnownCallIndex(const std::vector<std::string>& knownCalls);
// Whether two calls differ by one character changed, added or left out.
bool OneCharacterApart(std::string_view a, std::string_view b);
// One line of the listing and of NAME.CHK.
std::string FindingText(const CheckFinding& finding);
// The whole NAME.CHK file: a title line, the finding lines or a line saying there are none.
std::string CheckFileText(std::string_view logName, const std::vector<CheckFinding>& findings);

inline constexpr std::string_view kNoFindings = "Nothing found - the log looks clean.";

}  // namespace kal::core
