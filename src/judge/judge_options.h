#pragma once
// The command line of kalderon-judge: the rules it applies and where it reads and writes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kal::judge {

inline constexpr int kContestPeriods = 3;
inline constexpr int kDefaultWindow = 5;
inline constexpr int kMaxWindow = 24 * 60;
inline constexpr int kMaxPenalty = 100;
// Files larger than this are refused unread (the biggest real log is a few hundred KB).
inline constexpr uint64_t kMaxLogBytes = 64ull << 20;

// A contest period: from its first minute of the day up to its end, which belongs to it no
// longer (1400-1500 is 14:00 to 14:59); an end before the start runs over midnight.
struct ContestPeriod {
  int start = 0;
  int end = 0;
};

struct JudgeOptions {
  int window = kDefaultWindow;  // minutes two logs' times of one contact may differ
  std::array<ContestPeriod, kContestPeriods> periods{};
  int penalty = 0;  // contacts' worth removed extra for each NIL or busted call
  bool removeUniques = false;
  std::string logs;  // the directory of the submitted logs
  std::string out;   // the directory the results go to
};

struct JudgeCommand {
  std::optional<JudgeOptions> options;  // when the judge is to run
  bool help = false;
  bool version = false;
  std::string error;  // what is wrong with the command line
};

// The package's version ("3.3").
std::string VersionText();
JudgeCommand ParseJudgeCommand(const std::vector<std::string>& args);
std::string JudgeUsageText();
// The contest period (1 to 3) of a minute of the day, or 0 for none.
int PeriodOfMinute(const JudgeOptions& options, int minuteOfDay);

}  // namespace kal::judge
