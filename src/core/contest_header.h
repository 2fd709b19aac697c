#pragma once
// The station header and the nine-line parameter file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/counted_string.h"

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
  // The file went on beyond kMaxParameterFileBytes: only its start was read.
  bool cutShort = false;
};

// The most of the parameter file that is read: its nine short lines take a few hundred bytes.
inline constexpr std::size_t kMaxParameterFileBytes = 4096;

// The file's bytes for the values (nine CRLF lines).
std::string ParameterFileText(const ParameterValues& values);
// Parses the file's bytes; a non-number on line 7 ends with error 106.
ParameterValues ParseParameterFile(std::string_view bytes);

// Reads the file's first kMaxParameterFileBytes and parses them.
ParameterValues ReadParameterFile(const std::string& fileName);
void WriteParameterFile(const ParameterValues& values, const std::string& fileName);

}  // namespace kal::core
