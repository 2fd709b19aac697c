#pragma once
// A whole contest played out for the judge's tests and benchmarks: stations on both bands in
// three periods, each contact written into both stations' logs, then the slips operators
// make, each recorded as the truth the judge must find.
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace kal::test {

struct SimulatorSettings {
  int entrants = 20;         // stations that send a log
  int silentStations = 5;    // stations that are worked but send none
  int contactsPerLog = 100;  // about this many contacts per entrant
  uint64_t seed = 1;
  bool slips = true;           // the operators' errors (none: every contact clean)
  bool mixedLineEnds = false;  // some logs with LF or CR line ends instead of CR LF
};

struct TrueFinding {
  std::string call;
  int line = 0;
  std::string finding;  // as checks.csv names it
  bool operator<(const TrueFinding& o) const {
    return std::tie(call, line, finding) < std::tie(o.call, o.line, o.finding);
  }
  bool operator==(const TrueFinding&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const TrueFinding& f) {
    return out << f.call << "," << f.line << "," << f.finding;
  }
};

struct TrueScore {
  int qsos = 0;
  int64_t points = 0;
  int multipliers = 0;
  int64_t score = 0;
};

struct SimulatedContest {
  std::map<std::string, std::string> files;  // file name: bytes
  std::vector<TrueFinding> findings;         // sorted
  std::map<std::string, TrueScore> scores;   // entrant's call: its final score
  std::map<std::string, std::string> categories;
  std::vector<std::string> wrongClaims;   // entrants whose claimed score their lines miss
  std::map<std::string, int> slipCounts;  // finding: how many lines have it
  std::string periods = "1400-1500,1500-1600,1600-1700";
};

SimulatedContest SimulateContest(const SimulatorSettings& settings);

// Writes the contest's files into the directory (which must exist).
void WriteContestFiles(const SimulatedContest& contest, const std::string& directory);

}  // namespace kal::test
