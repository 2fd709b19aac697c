#pragma once
// The voice keyer's rules: which message a key plays, which keys stop it, and the CQ repeat
// with its countdown. Plain procedures over one record; control carries out what they say
// (the sound, the transmitter, the screen).
#include <array>
#include <cstdint>
#include <string_view>

namespace kal::core {

inline constexpr int kMessageCount = 12;
// The message files in the working directory: F1 to F4 play the first four, Shift-F1 to
// Shift-F8 the other eight (REC1..REC12 record them, PLAY1..PLAY12 play them to check).
inline constexpr std::array<std::string_view, kMessageCount> kMessageFiles = {
    "CQ.WAV",   "EXCH.WAV", "TU.WAV",   "MYCALL.WAV", "MSG5.WAV",  "MSG6.WAV",
    "MSG7.WAV", "MSG8.WAV", "MSG9.WAV", "MSG10.WAV",  "MSG11.WAV", "MSG12.WAV"};
// How the status line names them.
inline constexpr std::array<std::string_view, kMessageCount> kMessageNames = {
    "CQ",   "EXCH", "TU",   "MYCALL", "MSG5",  "MSG6",
    "MSG7", "MSG8", "MSG9", "MSG10",  "MSG11", "MSG12"};
inline constexpr int kCqMessage = 1, kExchangeMessage = 2, kThanksMessage = 3;
// Not a message: a contact's audio from the contest recording, played as a check.
inline constexpr int kContactMessage = kMessageCount + 1;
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
  // --enter-sends-message: Enter in the call field plays CQ (empty) or the exchange (a new
  // call), and Enter that completes a new contact plays the thanks.
  bool enterSends = false;
};

// What the keyer asks of control after a key or a tick.
struct KeyerStep {
  bool stop = false;          // stop the message that plays (and release the transmitter)
  int play = 0;               // then play this message on the air, 1-12
  bool taken = false;         // the key was the keyer's alone: the field does not see it
  bool pauseChanged = false;  // the CQ repeat's pause was changed
};

// The keyer's rules for the keys the operator presses in a field, which the key table runs:
// message is the key's message (1-12, for a message key), typedCall that the key is a
// character that goes into the call field.
using KeyerRule = KeyerStep (*)(VoiceKeyer& k, int message, bool typedCall);
// A message key plays its message, in place of the one that plays; F1's CQ starts the repeat.
KeyerStep MessageKey(VoiceKeyer& k, int message, bool typedCall);
// Only Esc stops a message on the air; it also ends the CQ repeat, and an Esc that stopped
// something is taken (the first of the Esc steps).
KeyerStep EscapeKey(VoiceKeyer& k, int message, bool typedCall);
// The pause keys make the CQ repeat's pause a second shorter or longer; the message that
// plays goes on.
KeyerStep PauseShorterKey(VoiceKeyer& k, int message, bool typedCall);
KeyerStep PauseLongerKey(VoiceKeyer& k, int message, bool typedCall);
// Every other key goes into the field and the message plays out; a typed call ends the
// repeat. A check played off the air stops on any key.
KeyerStep OtherKey(VoiceKeyer& k, bool typedCall);
// Whether Esc now would stop a message or end a CQ repeat's countdown.
bool EscStopsSomething(const VoiceKeyer& k);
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
