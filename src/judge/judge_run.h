#pragma once
// One whole run of the judge: every file of the logs' directory read, the readable logs
// checked against each other, and the results written into the output directory.
#include <string>
#include <vector>

#include "judge/judge_options.h"

namespace kal::judge {

struct JudgeOutcome {
  int judged = 0;                     // logs checked
  std::vector<std::string> refusals;  // files not judged, each with its reason
  std::vector<std::string> notes;     // what the sponsor should know (claimed scores named)
  std::string error;                  // the run could not read its logs or write its results
};

inline constexpr const char* kResultsFile = "results.csv";
inline constexpr const char* kChecksFile = "checks.csv";
inline constexpr const char* kRefusedFile = "refused.txt";

JudgeOutcome RunJudge(const JudgeOptions& options);

}  // namespace kal::judge
