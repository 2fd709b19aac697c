#pragma once
// The station header, its entry form, and the nine-line parameter file.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/counted_string.h"

namespace kal {
struct App;
}

namespace kal::core {

struct ContestHeader {
  CountedString<35> ownCall;
  CountedString<35> ownDistrict;
  CountedString<35> operatorName;
  CountedString<35> homeAddress;
  CountedString<35> portableAddress;
  CountedString<12> category;
};

struct ParameterValues {
  ContestHeader header;
  int32_t workedTicks = 0;
  bool dbaseOn = false;
  bool chkOn = true;
};

// The file's bytes for the values (nine CRLF lines).
std::string ParameterFileText(const ParameterValues& values);
// Parses the file's bytes; a non-number on line 7 ends with error 106.
ParameterValues ParseParameterFile(std::string_view bytes);

// The full-screen entry form for a new log; writes the parameter file.
void EnterContestHeader(App& app);
void ReadParameterFile(App& app);
void WriteParameterFile(App& app);

}  // namespace kal::core
