/*
 * Builds a table of two-character district codes from a text file, or from a built-in list when
 * that file does not exist, and tests districts against it. Parsing fills the slots from 0 without
 * gaps and leaves the rest empty. The test goes over the slots themselves and does not use
 * districtCount.
 */
#include "core/district_table.h"

#include <algorithm>
#include <string>

#include "core/text_lines.h"
#include "platform/files/file_ops.h"

namespace kal::core {

namespace {

constexpr std::string_view kBuiltInCodes[] = {
    "AA", "AD", "AJ", "AX", "BC", "BL", "CC", "CV", "DA", "FS", "HB", "HF", "HJ", "HS",
    "HZ", "JC", "JR", "JU", "KB", "KE", "KT", "KZ", "LH", "LS", "ND", "NV", "PA", "PC",
    "PN", "PX", "RA", "RE", "RZ", "SN", "TF", "TL", "TS", "TV", "UA", "UC", "UE", "UN",
    "UR", "UX", "VD", "VX", "XA", "XD", "XK", "XN", "XR", "XV", "YA", "YE", "YN", "YT",
    "YU", "YZ", "ZE", "ZF", "ZP", "ZS", "ZT", "ZX", "ZY", "SC", "ZZ", "VT"};
static_assert(std::size(kBuiltInCodes) == 68);

}  // namespace

DistrictTable BuiltInDistrictTable() {
  DistrictTable table;
  for (std::size_t i = 0; i < std::size(kBuiltInCodes); ++i) {
    // The list has codes only, so the names stay empty.
    table.districtCode[i].assign(kBuiltInCodes[i]);
  }
  table.districtCount = static_cast<uint8_t>(std::size(kBuiltInCodes));
  return table;
}

DistrictTable ParseDistrictFile(std::string_view bytes) {
  DistrictTable table;
  std::size_t n = 0;
  for (std::string_view line : SplitTextLines(bytes)) {
    if (n == kDistrictSlots) break;  // lines beyond the table's capacity are ignored
    if (line.size() < 2) continue;   // too short to hold a code
    if (line.front() == '*' || line.front() == '{') continue;
    table.districtName[n].assign(line);  // cut to 20 characters
    table.districtCode[n].assign(line.substr(0, 2));
    ++n;
  }
  table.districtCount = static_cast<uint8_t>(n);
  return table;
}

DistrictTable LoadDistrictTable(const std::string& fileName) {
  // Only a missing file selects the built-in list; a file without a usable line gives a table with
  // no codes.
  if (!platform::FileExists(fileName)) return BuiltInDistrictTable();
  return ParseDistrictFile(platform::ReadLinkedFile(fileName, "LoadDistrictTable"));
}

bool IsUnknownDistrict(const DistrictTable& table, std::string_view district) {
  const std::string_view code = district.substr(0, 2);
  // Unused slots are compared as empty texts, so an empty district counts as known until all 100
  // slots are taken.
  for (const auto& slot : table.districtCode) {
    if (slot.view() == code) return false;
  }
  return true;
}

}  // namespace kal::core
