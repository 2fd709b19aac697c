// Every stored fuzz input (seeds and the inputs that once crashed a reader) replayed through
// its target's body in the ordinary build, so that a regression shows without clang.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/fuzz_bodies.h"
#include "test_support.h"

namespace kal {
namespace {

// The corpus lies beside the tests: fuzz/corpus at the repository root.
const std::filesystem::path kCorpus =
    (std::filesystem::path(KALDERON_FIXTURES) / "../../fuzz/corpus").lexically_normal();

struct Target {
  const char* name;
  void (*body)(std::string_view);
};

const Target kTargets[] = {
    {"parameter_file", fuzz::FuzzParameterFile},
    {"district_file", fuzz::FuzzDistrictFile},
    {"log_file", fuzz::FuzzLogFile},
    {"call_database", fuzz::FuzzCallDatabase},
    {"key_decoder", fuzz::FuzzKeyDecoder},
    {"cabrillo_settings", fuzz::FuzzCabrilloSettings},
    {"cabrillo_file", fuzz::FuzzCabrilloFile},
    {"frequency_file", fuzz::FuzzFrequencyFile},
    {"qso_line", fuzz::FuzzQsoLine},
    {"score_report", fuzz::FuzzScoreReport},
};

class FuzzCorpusTest : public test::InTempDir {};

TEST_F(FuzzCorpusTest, EveryStoredInputKeepsEveryInvariant) {
  for (const Target& target : kTargets) {
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpus / target.name)) {
      inputs.push_back(entry.path());
    }
    EXPECT_FALSE(inputs.empty()) << "no corpus for " << target.name;
    for (const auto& input : inputs) {
      SCOPED_TRACE(std::string(target.name) + ": " + input.filename().string());
      std::string bytes = test::ReadFileBytes(input);
      try {
        target.body(bytes);
      } catch (const fuzz::InvariantBroken& broken) {
        ADD_FAILURE() << broken.what();
      } catch (const platform::FatalError& error) {
        ADD_FAILURE() << platform::FatalReportLine(error);
      }
    }
  }
}

}  // namespace
}  // namespace kal
