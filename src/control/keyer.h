#pragma once
// The voice keyer wired to the program: the message keys of the field editors, the tick that
// notices a message's end and runs the CQ repeat, the REC and PLAY commands, and the release
// of the transmitter on every way out.
#include <string>
#include <string_view>

#include "platform/terminal/terminal.h"

namespace kal {
struct App;
}

namespace kal::control {

// Connects the keyer to the field editors' keys and to the keyboard (its tick is KeyerTick).
void InstallKeyer(App& app);
// A key taken by a field editor, before the editor handles it (typedCall: a character that
// goes into the call field). The message keys play their message; Esc stops the one on the
// air; true when the key was the keyer's alone (the field does not see it).
bool KeyerKey(App& app, platform::KeyCode key, bool typedCall);
// A pop-up, page or screen saver takes the keyboard: the message stops and the CQ repeat ends,
// so that nothing goes out while the entry line cannot be seen or reached.
void KeyboardTaken(App& app);
// On the periodic tick: a message that has ended releases the transmitter, the CQ repeat
// plays when due, the status line follows.
void KeyerTick(App& app);
// F1 as Enter Sends Message gives it: CQ, starting the repeat when there is one.
void CallCq(App& app);
// Plays message 1-12: on the air (the transmitter keyed around it), or only to be heard.
void PlayMessage(App& app, int message, bool onAir);
// Records message 1-12 until a key is pressed, then replaces its file whole.
void RecordMessage(App& app, int message);
// Plays a sound file here only, as a check (a contact's audio): any key stops it.
void PlaySoundFile(App& app, const std::string& file);
// Stops the message or sound that plays.
void StopSound(App& app);
// A notice of the sound side, also from the tick: kept until a pop-up over it closes.
void SoundNotice(App& app, const std::string& text);
// Stops the sound and switches the transmitter off. Every way out of the program calls it;
// it never throws.
void ReleaseTransmitter(App& app) noexcept;

// Releases the transmitter however the scope that holds it is left.
struct TransmitterGuard {
  App& app;
  ~TransmitterGuard() { ReleaseTransmitter(app); }
};

}  // namespace kal::control
