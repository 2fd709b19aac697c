#include "control/run_frequency.h"

#include <string>

#include "control/app.h"
#include "control/commands.h"
#include "core/frequency_file.h"
#include "core/qso_record.h"
#include "platform/common/concat.h"
#include "screens/notice_line.h"

namespace kal::control {

void NoteCqFrequency(RigState& rig) {
  if (rig.radio == nullptr) return;
  const std::optional<int64_t> hz = FreshFrequencyHz(*rig.radio);
  // While a requested tune is still pending the reading is not fresh, and the earlier CQ frequency
  // stays.
  if (!hz) return;
  const int band = core::BandOfFrequency(*hz);
  if (band != 0) rig.cqHz[static_cast<std::size_t>(band)] = *hz;
}

void BackToCqFrequency(App& app) {
  RigState& rig = app.rig;
  const int band = app.slot.currentBand;
  // Without rig control there is no radio to tune: the operator is told rather than left
  // wondering whether the key was taken.
  if (rig.radio == nullptr) {
    screens::ShowNotice(app.console, "ALT-Q: NO RIG CONTROL");
    return;
  }
  if (band < 1 || band > 2) return;
  const int64_t hz = rig.cqHz[static_cast<std::size_t>(band)];
  if (hz == 0) {
    screens::ShowNotice(app.console,
                        platform::Concat("NO CQ FREQUENCY ON ", core::BandText(band), " M YET"));
    return;
  }
  rig.radio->Tune(hz);
}

}  // namespace kal::control
