#pragma once
// A submitted Cabrillo log as the robot reads it: the header tags it needs, every QSO line
// with its line number, and the lines that are no QSO line of this contest.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "judge/qso_line.h"

namespace kal::judge {

// One contact line of the log.
struct LogLine {
  int line = 0;           // its number in the file, from 1
  std::string_view text;  // the whole line as submitted (a view into the log's bytes)
  bool readable = false;  // a QSO line of this contest
  bool ignored = false;   // an X-QSO line: the entrant does not claim it
  QsoFields fields;       // when readable
  int problem = -1;       // when not readable: its index in the log's problems
  std::string_view Field(FieldSpan span) const { return span.In(text); }
};

struct SubmittedLog {
  std::string file;  // as named to the user
  // The file's content, where the lines' views point (on the heap, so they outlive moves).
  std::unique_ptr<const std::string> bytes;
  std::string call;      // CALLSIGN, as written
  std::string station;   // the station the call stands for
  std::string category;  // the contest's category: X-CATEGORY, else CATEGORY-OPERATOR
  std::optional<int64_t> claimedScore;
  std::string claimedText;  // CLAIMED-SCORE as written (empty when missing)
  std::vector<LogLine> lines;
  std::vector<std::string> problems;  // why each unreadable line is no contact line
};

// What the robot makes of a file: a log, or the reason it is refused.
struct LogReading {
  std::optional<SubmittedLog> log;
  std::string refusal;
};

// Reads a log from the file's bytes (any line ends: CR LF, LF or CR).
LogReading ReadSubmittedLog(std::string file, std::string bytes);

// Printable ASCII of a text from a file, other bytes as "?", cut to `max` characters.
std::string PrintableText(std::string_view text, std::size_t max = 200);

}  // namespace kal::judge
