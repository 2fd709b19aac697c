// Duplicate detection: one contact per station, band and period, among the contacts before
// the current one.
#include "scoring/duplicate_check.h"

#include <algorithm>

#include "core/call_sign.h"

namespace kal::scoring {
namespace {
constexpr std::size_t kMaxCallLength = 14;
constexpr std::size_t kMaxBandLength = 3;
}  // namespace

std::string NormaliseCall(std::string_view call) {
  return core::StationOfCall(call);
}

DuplicateCheck CheckDuplicate(const core::ContestLog& log, std::string_view call,
                              std::string_view band, int period) {
  call = call.substr(0, std::min(call.size(), kMaxCallLength));
  band = band.substr(0, std::min(band.size(), kMaxBandLength));
  DuplicateCheck check;
  const std::string station = NormaliseCall(call);
  // Only contacts before the current one count; an edited old contact is not compared with
  // the contacts logged after it.
  const std::size_t earlier =
      std::min<std::size_t>(log.currentIndex > 0 ? log.currentIndex - 1u : 0u, log.records.size());
  for (std::size_t i = 1; i <= earlier; ++i) {
    const core::QsoRecord& r = log.Slot(static_cast<int>(i));
    if (NormaliseCall(r.call.view()) != station) continue;
    if (r.period == period && r.band.view() == band) {
      check.duplicate = true;
      check.listed.push_back({static_cast<int>(i), true});
    } else if (!check.duplicate) {
      check.listed.push_back({static_cast<int>(i), false});
    }
  }
  return check;
}

}  // namespace kal::scoring
