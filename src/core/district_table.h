#pragma once
// The valid district codes: distr.dat or the built-in 68.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/counted_string.h"

namespace kal {
struct App;
}

namespace kal::core {

inline constexpr int kDistrictSlots = 100;

struct DistrictTable {
  std::array<CountedString<2>, kDistrictSlots> districtCode{};
  std::array<CountedString<20>, kDistrictSlots> districtName{};
  uint8_t districtCount = 0;
};

DistrictTable BuiltInDistrictTable();
DistrictTable ParseDistrictFile(std::string_view bytes);
void LoadDistrictTable(App& app);
bool IsUnknownDistrict(const DistrictTable& table, std::string_view district);
void ShowDistrictList(App& app);

}  // namespace kal::core
