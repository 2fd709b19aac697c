/*
 * Decides what to play or stop when a key is pressed or time passes, and keeps the CQ countdown.
 * The key rules and KeyerTick only ask, through KeyerStep; message and onAir change in
 * MessageStarted and MessageEnded, so the caller must report both events. The countdown runs only
 * while no message plays.
 */
#include "core/voice_keyer.h"

#include <algorithm>

namespace kal::core {
namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

bool CountdownRuns(const VoiceKeyer& k) {
  return k.repeating && k.message == 0 && k.repeatSeconds > 0;
}

}  // namespace

bool EscStopsSomething(const VoiceKeyer& k) {
  return k.message != 0 || CountdownRuns(k);
}

KeyerStep MessageKey(VoiceKeyer& k, int message, bool) {
  KeyerStep step;
  step.stop = k.message != 0;
  step.play = message;
  step.taken = true;
  // Assigned either way, so a key for any other message ends a running repeat.
  k.repeating = message == kCqMessage && k.repeatSeconds > 0;
  return step;
}

KeyerStep EscapeKey(VoiceKeyer& k, int, bool) {
  KeyerStep step;
  // Must come before repeating is cleared, or an Esc that ends only a countdown would not count as
  // taken.
  step.taken = EscStopsSomething(k);
  step.stop = k.message != 0;
  k.repeating = false;
  return step;
}

KeyerStep PauseShorterKey(VoiceKeyer& k, int, bool) {
  ChangeRepeatPause(k, -1);
  return {.taken = true, .pauseChanged = true};
}

KeyerStep PauseLongerKey(VoiceKeyer& k, int, bool) {
  ChangeRepeatPause(k, 1);
  return {.taken = true, .pauseChanged = true};
}

KeyerStep OtherKey(VoiceKeyer& k, bool typedCall) {
  KeyerStep step;
  // A check played off the air is no transmission: any key ends it, as it always did.
  step.stop = k.message != 0 && !k.onAir;
  if (typedCall) k.repeating = false;
  return step;
}

void MessageStarted(VoiceKeyer& k, int message, bool onAir) {
  k.message = message;
  k.onAir = onAir;
  if (!onAir) k.repeating = false;
}

void MessageEnded(VoiceKeyer& k, int64_t nowMicros, bool failed) {
  k.message = 0;
  k.onAir = false;
  if (failed) k.repeating = false;
  // Set even with no repeat on; CountdownRuns decides whether it matters.
  k.nextCqMicros = nowMicros + static_cast<int64_t>(k.repeatSeconds) * kMicrosPerSecond;
}

KeyerStep KeyerTick(const VoiceKeyer& k, int64_t nowMicros) {
  KeyerStep step;
  // Nothing is changed here, so a due CQ is asked for again on every tick until the state changes,
  // as through MessageStarted.
  if (CountdownRuns(k) && nowMicros >= k.nextCqMicros) step.play = kCqMessage;
  return step;
}

int SecondsToNextCq(const VoiceKeyer& k, int64_t nowMicros) {
  if (!CountdownRuns(k) || nowMicros >= k.nextCqMicros) return 0;
  // Rounds up: 1000001 microseconds left show as 2 seconds, 1000000 as 1.
  return static_cast<int>((k.nextCqMicros - nowMicros + kMicrosPerSecond - 1) / kMicrosPerSecond);
}

void ChangeRepeatPause(VoiceKeyer& k, int deltaSeconds) {
  const int pause = std::clamp(k.repeatSeconds + deltaSeconds, 0, kMaxRepeatSeconds);
  // Moves the end by the change left after clamping, so it needs the old repeatSeconds. At the
  // maximum, one second more moves it by 0.
  k.nextCqMicros += static_cast<int64_t>(pause - k.repeatSeconds) * kMicrosPerSecond;
  k.repeatSeconds = pause;
  if (pause == 0) k.repeating = false;
}

}  // namespace kal::core
