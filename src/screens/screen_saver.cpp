#include "screens/screen_saver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>

#include "core/version.h"

namespace kal::screens {

using namespace console;
namespace {

constexpr int kColumns = platform::kScreenColumns;
constexpr int kLastCell = platform::kScreenCells - 1;  // 1999, the bottom-right cell
// The banner is at most this long, so that it always fits in cells 2-79 of a row.
constexpr size_t kMaxBannerLength = 62;
// Banner colours: foreground 1-14 on black.
constexpr int kFirstColour = 1, kColourCount = 14;
// Pause after a frame: longest at the top, shrinking as the banner falls.
constexpr int kPauseScale = 2500, kPauseBase = 140;

int Random(std::mt19937& random, int n) {
  return std::uniform_int_distribution<int>(0, n - 1)(random);
}

Cell& CellNumber(Console& c, int cell) {
  return CellAt(c, cell % kColumns + 1, cell / kColumns + 1);
}

}  // namespace

void RunScreenSaver(Console& c, std::mt19937& random, bool& workedTimeRunning,
                    std::string_view text) {
  std::string_view banner = text.substr(0, std::min(text.size(), kMaxBannerLength));
  const int length = static_cast<int>(banner.size());

  // Time away from the station is not worked time, whoever calls the saver.
  const bool wasRunning = workedTimeRunning;
  workedTimeRunning = false;
  auto savedScreen = std::make_unique<std::array<uint8_t, 4000>>(ReadScreenMemory(c));
  const bool wasTaken = c.screenTaken;
  c.screenTaken = true;

  uint16_t bannerCell = 0;
  uint8_t bannerColour = 0;
  bool firstFrame = true;
  do {
    if (firstFrame || bannerCell > kLastCell + 1) {
      bannerCell = static_cast<uint16_t>(Random(random, kColumns - 1 - length) + 1);
      bannerColour = static_cast<uint8_t>(Random(random, kColourCount) + kFirstColour);
      firstFrame = false;
    }
    // Only attributes are blanked: the characters stay, shown black on black.
    for (int cell = 0; cell <= bannerCell; ++cell) CellNumber(c, cell).attr = 0;
    for (int k = 1; k <= length; ++k) {
      Cell& cell = CellNumber(c, bannerCell + k);
      cell.ch = static_cast<uint8_t>(banner[static_cast<size_t>(k - 1)]);
      cell.attr = bannerColour;
    }
    for (int cell = bannerCell + length + 1; cell <= kLastCell; ++cell) {
      CellNumber(c, cell).attr = 0;
    }
    Pause(c, kPauseScale / bannerCell + kPauseBase);
    bannerCell = static_cast<uint16_t>(bannerCell + kColumns);
  } while (!KeyWaiting(c));

  WriteScreenMemory(c, *savedScreen);
  c.screenTaken = wasTaken;
  RestoreNormalAttribute(c);
  workedTimeRunning = wasRunning;
}

std::string SaverBanner(std::string_view ownCall) {
  return std::string("KALDERON TEST ver ") + kVersion + "  op." + std::string(ownCall);
}

}  // namespace kal::screens
