#include "core/voice_keyer.h"

#include <algorithm>

#include "platform/terminal/keys.h"

namespace kal::core {
namespace {

constexpr int64_t kMicrosPerSecond = 1000000;

bool CountdownRuns(const VoiceKeyer& k) {
  return k.repeating && k.message == 0 && k.repeatSeconds > 0;
}

}  // namespace

int MessageForKey(platform::KeyCode key) {
  if ((key & 0xFF) != 0) return 0;
  const int scanCode = key >> 8;
  if (scanCode >= platform::scan::kF1 && scanCode < platform::scan::kF1 + kPlainMessageKeys) {
    return scanCode - platform::scan::kF1 + 1;
  }
  const int shifted = scanCode - platform::scan::kShiftF1;
  if (shifted >= 0 && shifted < kMessageCount - kPlainMessageKeys) {
    return kPlainMessageKeys + shifted + 1;
  }
  return 0;
}

bool EscStopsSomething(const VoiceKeyer& k) {
  return k.message != 0 || CountdownRuns(k);
}

KeyerStep KeyerKey(VoiceKeyer& k, platform::KeyCode key, bool typedCall) {
  KeyerStep step;
  if (int message = MessageForKey(key)) {
    step.stop = k.message != 0;
    step.play = message;
    step.taken = true;
    k.repeating = message == kCqMessage && k.repeatSeconds > 0;
    return step;
  }
  if (key == platform::kKeyEsc) {
    step.taken = EscStopsSomething(k);
    step.stop = k.message != 0;
    k.repeating = false;
    return step;
  }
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
  k.nextCqMicros = nowMicros + static_cast<int64_t>(k.repeatSeconds) * kMicrosPerSecond;
}

KeyerStep KeyerTick(const VoiceKeyer& k, int64_t nowMicros) {
  KeyerStep step;
  if (CountdownRuns(k) && nowMicros >= k.nextCqMicros) step.play = kCqMessage;
  return step;
}

int SecondsToNextCq(const VoiceKeyer& k, int64_t nowMicros) {
  if (!CountdownRuns(k) || nowMicros >= k.nextCqMicros) return 0;
  return static_cast<int>((k.nextCqMicros - nowMicros + kMicrosPerSecond - 1) / kMicrosPerSecond);
}

void ChangeRepeatPause(VoiceKeyer& k, int deltaSeconds) {
  const int pause = std::clamp(k.repeatSeconds + deltaSeconds, 0, kMaxRepeatSeconds);
  k.nextCqMicros += static_cast<int64_t>(pause - k.repeatSeconds) * kMicrosPerSecond;
  k.repeatSeconds = pause;
  if (pause == 0) k.repeating = false;
}

}  // namespace kal::core
