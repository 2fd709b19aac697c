#pragma once
// The transmitter's push-to-talk as the voice keyer sees it: a switch that control connects
// to whatever can key the radio. Unconnected, the radio keys itself by VOX on the sound.
#include <cstdint>
#include <functional>

namespace kal::platform {

using PttSwitch = std::function<void(bool on)>;

// What the radio said to the last request of the switch.
enum class PttState : uint8_t {
  Waiting,  // not answered yet
  On,       // PTT on, confirmed
  Off,      // PTT off
  Refused,  // the radio refused the request
  NoAnswer  // the radio does not answer
};
// Asked on the periodic tick while the keyer waits to play; none: a switch that cannot tell
// counts as on at once.
using PttConfirmation = std::function<PttState()>;

}  // namespace kal::platform
