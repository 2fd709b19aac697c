#pragma once
// The voice keyer's rules: which message a key plays, which keys stop it, and the CQ repeat
// with its countdown. Plain procedures over one record; control carries out what they say
// (the sound, the transmitter, the screen).
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/terminal.h"

namespace kal::core {

inline constexpr int kMessageCount = 4;
// The message files in the working directory, for F1 to F4 (and REC1..REC4, PLAY1..PLAY4).
inline constexpr std::array<std::string_view, kMessageCount> kMessageFiles = {
    "CQ.WAV", "EXCH.WAV", "TU.WAV", "MYCALL.WAV"};
// How the status line names them.
inline constexpr std::array<std::string_view, kMessageCount> kMessageNames = {"CQ", "EXCH", "TU",
                                                                              "MYCALL"};
inline constexpr int kCqMessage = 1;
// The CQ repeat's pause: at most an hour; 0 is off.
inline constexpr int kMaxRepeatSeconds = 3600;
// The lead of the sound after the radio confirmed PTT (--ptt-delay), so that the first
// syllable is on the air.
inline constexpr int kDefaultPttDelayMs = 50;
inline constexpr int kMaxPttDelayMs = 2000;

struct VoiceKeyer {
  int repeatSeconds = 0;     // --cq-repeat: the pause after each CQ before the next; 0 is off
  int message = 0;           // the message playing, 1-4; 0 when none
  bool onAir = false;        // the transmitter is keyed for it (not for a check by PLAY)
  bool repeating = false;    // F1 started a CQ repeat that no call or Esc has ended yet
  int64_t nextCqMicros = 0;  // when the repeat plays CQ again (monotonic), while none plays
};

// What the keyer asks of control after a key or a tick.
struct KeyerStep {
  bool stop = false;  // stop the message that plays (and release the transmitter)
  int play = 0;       // then play this message on the air, 1-4
};

// The message of a key: 1-4 for F1-F4, 0 for any other key.
int MessageForKey(platform::KeyCode key);
// A key the operator pressed in a field; typedCall: it is a character that goes into the
// call field. A message key plays its message; any other key stops the one that plays;
// Esc and a typed call also end the CQ repeat.
KeyerStep KeyerKey(VoiceKeyer& k, platform::KeyCode key, bool typedCall);
// A message has started (onAir: with the transmitter keyed).
void MessageStarted(VoiceKeyer& k, int message, bool onAir);
// The message has ended, played out, stopped or failed (failed also ends the repeat); the
// repeat counts its pause from now.
void MessageEnded(VoiceKeyer& k, int64_t nowMicros, bool failed);
// On the periodic tick: whether the repeat plays CQ now.
KeyerStep KeyerTick(const VoiceKeyer& k, int64_t nowMicros);
// Whole seconds, rounded up, until the repeat plays CQ again; 0 when no countdown runs.
int SecondsToNextCq(const VoiceKeyer& k, int64_t nowMicros);
// Makes the repeat's pause deltaSeconds longer (shorter when negative), within 0 (off) and
// kMaxRepeatSeconds; a countdown that runs keeps going to the new end of the pause, and a
// pause made 0 ends the repeat.
void ChangeRepeatPause(VoiceKeyer& k, int deltaSeconds);

}  // namespace kal::core
