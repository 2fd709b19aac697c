#include "core/district_table.h"

#include <algorithm>
#include <string>

#include "app.h"
#include "console/console.h"
#include "core/text_lines.h"
#include "platform/concat.h"
#include "platform/file_ops.h"

namespace kal::core {

namespace {

constexpr const char* kDistrictFile = "distr.dat";

constexpr std::string_view kBuiltInCodes[] = {
    "AA", "AD", "AJ", "AX", "BC", "BL", "CC", "CV", "DA", "FS", "HB", "HF", "HJ", "HS",
    "HZ", "JC", "JR", "JU", "KB", "KE", "KT", "KZ", "LH", "LS", "ND", "NV", "PA", "PC",
    "PN", "PX", "RA", "RE", "RZ", "SN", "TF", "TL", "TS", "TV", "UA", "UC", "UE", "UN",
    "UR", "UX", "VD", "VX", "XA", "XD", "XK", "XN", "XR", "XV", "YA", "YE", "YN", "YT",
    "YU", "YZ", "ZE", "ZF", "ZP", "ZS", "ZT", "ZX", "ZY", "SC", "ZZ", "VT"};
static_assert(std::size(kBuiltInCodes) == 68);

// The LIST pop-up.
namespace list {
constexpr int kX1 = 2, kY1 = 3, kX2 = 79, kY2 = 23;
constexpr console::TextAttribute kTitleAttr = 11, kFrameAttr = 11;
constexpr int kRowsPerColumn = 19;
constexpr int kColumnStep = 18;
}  // namespace list

}  // namespace

DistrictTable BuiltInDistrictTable() {
  DistrictTable table;
  for (std::size_t i = 0; i < std::size(kBuiltInCodes); ++i) {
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

void LoadDistrictTable(App& app) {
  if (platform::FileExists(kDistrictFile)) {
    app.districts = ParseDistrictFile(platform::ReadLinkedFile(kDistrictFile, "LoadDistrictTable"));
  } else {
    app.districts = BuiltInDistrictTable();
  }
}

bool IsUnknownDistrict(const DistrictTable& table, std::string_view district) {
  const std::string_view code = district.substr(0, 2);
  for (const auto& slot : table.districtCode) {
    if (slot.view() == code) return false;
  }
  return true;
}

void ShowDistrictList(App& app) {
  console::Console& c = app.console;
  console::OpenPopup(c, list::kX1, list::kY1, list::kX2, list::kY2, " DISTRICT LIST ",
                     list::kTitleAttr, list::kFrameAttr);
  console::ClearWindow(c);
  int column = 1;
  int row = 1;
  const int count = std::min<int>(app.districts.districtCount, kDistrictSlots);
  for (int i = 1; i <= count; ++i) {
    console::MoveCursor(c, column, row);
    console::WriteText(
        c, platform::Concat(" ", app.districts.districtName[static_cast<std::size_t>(i - 1)].view(),
                            " "));
    ++row;
    if (i % list::kRowsPerColumn == 0) {
      column += list::kColumnStep;
      row = 1;
    }
  }
  console::ReadRawKey(c);
  console::ClosePopup(c);
  console::FlushKeyboard(c);
  console::SetTextColour(c, console::kWhite);
}

}  // namespace kal::core
