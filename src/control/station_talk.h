#pragma once
// TALK (Alt-K): a short line and a frequency to pass a multiplier to, sent to the other
// stations' screens.
namespace kal {
struct App;
}

namespace kal::control {

// Asks for the line in the " TALK " dialog and sends it; without a network, a notice says so.
void TalkToStations(App& app);

}  // namespace kal::control
