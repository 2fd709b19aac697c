#pragma once
// The voice keyer wired to the program: the message keys of the field editors, the tick that
// notices a message's end and runs the CQ repeat, the REC and PLAY commands, and the release
// of the transmitter on every way out.
#include <string_view>

#include "platform/terminal.h"

namespace kal {
struct App;
}

namespace kal::control {

// Connects the keyer to the field editors' keys and to the periodic tick.
void InstallKeyer(App& app);
// A key taken by a field editor, before the editor handles it (typedCall: a character that
// goes into the call field). F1-F4 play their message; any other key stops the one playing.
void KeyerKey(App& app, platform::KeyCode key, bool typedCall);
// On the periodic tick: a message that has ended releases the transmitter, the CQ repeat
// plays when due, the status line follows.
void KeyerTick(App& app);
// Plays message 1-4: on the air (the transmitter keyed around it), or only to be heard.
void PlayMessage(App& app, int message, bool onAir);
// Records message 1-4 until a key is pressed, then replaces its file whole.
void RecordMessage(App& app, int message);
// Stops the sound and switches the transmitter off. Every way out of the program calls it;
// it never throws.
void ReleaseTransmitter(App& app) noexcept;

// Releases the transmitter however the scope that holds it is left.
struct TransmitterGuard {
  App& app;
  ~TransmitterGuard() { ReleaseTransmitter(app); }
};

}  // namespace kal::control
