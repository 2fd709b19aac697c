#pragma once
// The run frequency: where the operator last called CQ on each band, kept while the program
// runs, and the key that takes the radio back there. Only with rig control.
#include "control/rig_control.h"

namespace kal {
struct App;
}

namespace kal::control {

// F1 has started a CQ on the air: the radio's frequency is kept for its band (nothing when the
// reading is not fresh or lies outside both bands).
void NoteCqFrequency(RigState& rig);
// Tunes the radio back to the last CQ frequency of the current band; a notice when there is
// none yet, and one without a radio.
void BackToCqFrequency(App& app);

}  // namespace kal::control
