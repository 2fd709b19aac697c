// The judge held to the truth of simulated contests: every slip the simulator made found,
// nothing else flagged, and the final scores the truth's.
#include <gtest/gtest.h>

#include "judge/judge_fixture.h"
#include "output/cabrillo_reader.h"

namespace kal::test {
namespace {

// Checks the judge's files against the simulator's truth.
void ExpectTruth(const SimulatedContest& truth, const std::vector<TrueFinding>& found,
                 const std::map<std::string, std::vector<std::string>>& results) {
  EXPECT_EQ(found, truth.findings);
  ASSERT_EQ(results.size(), truth.scores.size());
  for (const auto& [call, score] : truth.scores) {
    ASSERT_TRUE(results.count(call)) << call;
    const std::vector<std::string>& row = results.at(call);
    EXPECT_EQ(row[1], truth.categories.at(call)) << call;
    EXPECT_EQ(row[3], std::to_string(score.qsos)) << call;
    EXPECT_EQ(row[4], std::to_string(score.points)) << call;
    EXPECT_EQ(row[5], std::to_string(score.multipliers)) << call;
    EXPECT_EQ(row[6], std::to_string(score.score)) << call;
  }
}

using SimulatedContestTest = JudgeTest;

TEST_F(SimulatedContestTest, EverySlipIsFoundAndNothingElse) {
  for (uint64_t seed : {1, 2, 3, 4}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SimulatorSettings settings;
    settings.entrants = 40;
    settings.silentStations = 8;
    settings.contactsPerLog = 150;
    settings.seed = seed;
    settings.mixedLineEnds = seed % 2 == 0;
    const SimulatedContest truth = SimulateContest(settings);
    // Every kind of finding is among the slips, so that each is held to the truth.
    for (const char* kind :
         {"NIL", "BUSTED-CALL", "BUSTED-EXCHANGE", "UNIQUE", "DUPE", "OUT-OF-PERIOD", "BAD-LINE"}) {
      EXPECT_GT(truth.slipCounts.count(kind) ? truth.slipCounts.at(kind) : 0, 0) << kind;
    }
    std::filesystem::remove_all(dir / "LOGS");
    std::filesystem::create_directory(dir / "LOGS");
    WriteContestFiles(truth, (dir / "LOGS").string());
    const judge::JudgeOutcome outcome = Judge();
    EXPECT_EQ(outcome.judged, settings.entrants);
    EXPECT_TRUE(outcome.refusals.empty());
    ExpectTruth(truth, Findings(), Results());
    // The entrant whose claim its own lines miss is named, and only that one.
    ASSERT_EQ(truth.wrongClaims.size(), 1u);
    ASSERT_EQ(outcome.notes.size(), 1u);
    EXPECT_EQ(outcome.notes[0].rfind(truth.wrongClaims[0] + ": claimed score", 0), 0u)
        << outcome.notes[0];
  }
}

TEST_F(SimulatedContestTest, ACleanContestHasNoFindings) {
  SimulatorSettings settings;
  settings.slips = false;
  settings.entrants = 30;
  const SimulatedContest truth = SimulateContest(settings);
  ASSERT_TRUE(truth.findings.empty());
  WriteContestFiles(truth, (dir / "LOGS").string());
  const judge::JudgeOutcome outcome = Judge();
  EXPECT_TRUE(outcome.notes.empty());
  ExpectTruth(truth, Findings(), Results());
}

TEST_F(SimulatedContestTest, TheStrictCabrilloReaderTakesTheSimulatorsLogs) {
  SimulatorSettings settings;
  settings.entrants = 10;
  const SimulatedContest truth = SimulateContest(settings);
  for (const auto& [name, bytes] : truth.files) {
    const CabrilloLog log = ReadCabrillo(bytes);
    EXPECT_TRUE(log.errors.empty()) << name << ": " << log.errors.front();
    EXPECT_FALSE(log.qsos.empty()) << name;
  }
}

// The penalty takes N contacts' worth for each NIL and busted call; --remove-uniques takes
// the uniques' points away.
TEST_F(SimulatedContestTest, PenaltyAndRemovedUniquesChangeTheScoresByTheirRule) {
  SimulatorSettings settings;
  settings.entrants = 30;
  settings.seed = 7;
  const SimulatedContest truth = SimulateContest(settings);
  WriteContestFiles(truth, (dir / "LOGS").string());
  std::map<std::string, int> penalised, uniques;
  for (const TrueFinding& f : truth.findings) {
    if (f.finding == "NIL" || f.finding == "BUSTED-CALL") ++penalised[f.call];
    if (f.finding == "UNIQUE") ++uniques[f.call];
  }
  ASSERT_FALSE(penalised.empty());
  ASSERT_FALSE(uniques.empty());
  judge::JudgeOptions options = Options();
  options.penalty = 3;
  Judge(options);
  for (const auto& [call, row] : Results()) {
    const int64_t points =
        std::max<int64_t>(0, truth.scores.at(call).points - 2 * 3 * penalised[call]);
    EXPECT_EQ(row[4], std::to_string(points)) << call;
  }
  options.penalty = 0;
  options.removeUniques = true;
  Judge(options);
  for (const auto& [call, row] : Results()) {
    EXPECT_EQ(row[3], std::to_string(truth.scores.at(call).qsos - uniques[call])) << call;
  }
}

TEST_F(SimulatedContestTest, RanksWithinEachCategoryByScore) {
  SimulatorSettings settings;
  settings.entrants = 30;
  const SimulatedContest truth = SimulateContest(settings);
  WriteContestFiles(truth, (dir / "LOGS").string());
  Judge();
  const auto rows = CsvRows(dir / "OUT" / "results.csv",
                            "call,category,claimed_score,qsos,points,multipliers,score,rank");
  ASSERT_EQ(rows.size(), 30u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Rows by category, then score; the rank is one more than the higher scores beside it.
    if (i > 0) {
      EXPECT_LE(rows[i - 1][1], rows[i][1]);
      if (rows[i - 1][1] == rows[i][1]) {
        EXPECT_GE(std::stoll(rows[i - 1][6]), std::stoll(rows[i][6]));
      }
    }
    const auto higher = std::count_if(rows.begin(), rows.end(), [&](const auto& r) {
      return r[1] == rows[i][1] && std::stoll(r[6]) > std::stoll(rows[i][6]);
    });
    EXPECT_EQ(rows[i][7], std::to_string(higher + 1)) << rows[i][0];
  }
}

}  // namespace
}  // namespace kal::test
