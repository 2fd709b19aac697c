#pragma once
// The valid district codes: distr.dat or the built-in 68.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/counted_string.h"

namespace kal::core {

inline constexpr int kDistrictSlots = 100;
inline constexpr const char* kDistrictFile = "distr.dat";

struct DistrictTable {
  std::array<CountedString<2>, kDistrictSlots> districtCode{};
  std::array<CountedString<20>, kDistrictSlots> districtName{};
  uint8_t districtCount = 0;
};

DistrictTable BuiltInDistrictTable();
DistrictTable ParseDistrictFile(std::string_view bytes);
// The table of the district file when there is one, else the built-in one.
DistrictTable LoadDistrictTable(const std::string& fileName);
bool IsUnknownDistrict(const DistrictTable& table, std::string_view district);

}  // namespace kal::core
