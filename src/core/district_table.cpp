// Placeholder until this module is built.
#include "core/district_table.h"
#include "app.h"

namespace kal::core {
DistrictTable BuiltInDistrictTable() { return {}; }
DistrictTable ParseDistrictFile(std::string_view) { return {}; }
void LoadDistrictTable(App&) {}
bool IsUnknownDistrict(const DistrictTable&, std::string_view) { return false; }
void ShowDistrictList(App&) {}
}  // namespace kal::core
