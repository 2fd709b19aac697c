#pragma once
// The transmitter's push-to-talk as the voice keyer sees it: a switch that control connects
// to whatever can key the radio. Unconnected, the radio keys itself by VOX on the sound.
#include <functional>

namespace kal::platform {

using PttSwitch = std::function<void(bool on)>;

}  // namespace kal::platform
