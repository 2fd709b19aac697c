#pragma once
// The files of a contest in full swing, written into a directory: a log of N contacts over
// both bands and three periods, its parameter file, a 5000-line CALLS.DAT and a distr.dat of
// 100 codes. Deterministic, so that every run measures the same work.
#include <filesystem>
#include <string>

namespace kal::bench {

inline constexpr const char* kLogName = "BENCH";
// A station worked on 80 in periods 1 and 2: typed in period 3 it is listed
// by the duplicate check without being a duplicate, and CALLS.DAT knows it.
inline constexpr const char* kKnownCall = "S51ABC";
inline constexpr const char* kOwnCall = "S59ZZ";  // the station's own call in the header
// A valid district of the fixture's table.
inline constexpr const char* kTypedDistrict = "CD";

struct FixtureOptions {
  int contacts = 999;
  bool chkOn = true;
  bool dbaseOn = true;
  int databaseLines = 5000;
};

// Writes BENCH.LOG, BENCH.PAR, CALLS.DAT and distr.dat into `dir` (replacing them).
void WriteFixture(const std::filesystem::path& dir, const FixtureOptions& options);

// A fresh directory for fixture files: under /dev/shm when it exists (so that the flush of a
// saved contact costs nothing and is measured apart), else under the temporary directory.
std::filesystem::path MakeScratchDir(const std::string& tag, bool memoryBacked = true);

}  // namespace kal::bench
