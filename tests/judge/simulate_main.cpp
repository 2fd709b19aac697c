// kalderon_simulate DIR [ENTRANTS [CONTACTS [SEED [SILENT]]]]: writes a simulated contest's
// logs into DIR (made when missing) and its truth into DIR/../truth.csv, for trying the judge
// by hand and for the whole-program figures of BENCHMARKS.md.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "judge/contest_simulator.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kalderon_simulate DIR [ENTRANTS [CONTACTS [SEED [SILENT]]]]\n");
    return 2;
  }
  kal::test::SimulatorSettings settings;
  if (argc > 2) settings.entrants = std::stoi(argv[2]);
  if (argc > 3) settings.contactsPerLog = std::stoi(argv[3]);
  if (argc > 4) settings.seed = std::stoull(argv[4]);
  settings.silentStations = argc > 5 ? std::stoi(argv[5]) : settings.entrants / 5 + 1;
  const kal::test::SimulatedContest contest = kal::test::SimulateContest(settings);
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  kal::test::WriteContestFiles(contest, dir.string());
  std::ofstream truth(dir.parent_path() / "truth.csv");
  truth << "call,line,finding\n";
  for (const kal::test::TrueFinding& f : contest.findings) truth << f << "\n";
  std::printf("%zu logs, %zu findings, periods %s\n", contest.files.size(), contest.findings.size(),
              contest.periods.c_str());
  return 0;
}
