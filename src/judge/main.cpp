// kalderon-judge: the sponsor's cross-check of every submitted log against the others.
#include <cstdio>
#include <string>
#include <vector>

#include "judge/judge_options.h"
#include "judge/judge_run.h"

namespace {

// Exit codes: 1 means the results were written but some files were refused, 2 a command line that
// gives nothing to run, 3 a run that failed.
constexpr int kRefusedFiles = 1;
constexpr int kUsageError = 2;
constexpr int kNotJudged = 3;

}  // namespace

int main(int argc, char** argv) {
  using namespace kal::judge;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const JudgeCommand command = ParseJudgeCommand(args);
  if (command.help) {
    std::fputs(JudgeUsageText().c_str(), stdout);
    return 0;
  }
  if (command.version) {
    std::printf("kalderon-judge %s\n", VersionText().c_str());
    return 0;
  }
  // Prints the error and then the first line of the usage text with its newline, so that the hint
  // starts on a line of its own.
  if (!command.options) {
    std::fprintf(stderr, "kalderon-judge: %s\n%sTry 'kalderon-judge --help'.\n",
                 command.error.c_str(),
                 JudgeUsageText().substr(0, JudgeUsageText().find('\n') + 1).c_str());
    return kUsageError;
  }
  const JudgeOutcome outcome = RunJudge(*command.options);
  // Refusals come before the test of the error, so they are shown even when the run failed.
  for (const std::string& refusal : outcome.refusals) {
    std::fprintf(stderr, "kalderon-judge: refused %s\n", refusal.c_str());
  }
  if (!outcome.error.empty()) {
    std::fprintf(stderr, "kalderon-judge: %s\n", outcome.error.c_str());
    return kNotJudged;
  }
  for (const std::string& note : outcome.notes) std::printf("%s\n", note.c_str());
  std::printf("%d logs judged, %zu files refused; the results are in %s\n", outcome.judged,
              outcome.refusals.size(), command.options->out.c_str());
  return outcome.refusals.empty() ? 0 : kRefusedFiles;
}
