// The voice keyer's rules: message keys, the keys that stop a message, the CQ repeat. The keys
// reach the rules through the key table, as in the program.
#include "core/voice_keyer.h"

#include <gtest/gtest.h>

#include "control/hot_keys.h"
#include "platform/terminal/keys.h"

namespace kal::core {
namespace {

namespace key = platform::key;
using platform::ExtendedKey;
namespace scan = platform::scan;
using control::MessageOfKey;

// Sends a key through the control table and returns what the caller has to do: stop the playing
// message, play another, or pass the key on if it was not taken. Starting and ending a message are
// reported separately with MessageStarted and MessageEnded, so a test must call those itself.
KeyerStep KeyerKey(VoiceKeyer& k, platform::KeyCode key, bool typedCall) {
  return control::KeyerStepOf(k, key, typedCall);
}
// The keyer's moments are in microseconds, while its repeat pause is set in whole seconds.
constexpr int64_t kSecond = 1000000;

TEST(VoiceKeyer, F1ToF4AndShiftF1ToShiftF8NameTheTwelveMessages) {
  struct Case {
    platform::KeyCode key;
    int message;
  } cases[] = {
      {ExtendedKey(scan::kF1), 1},
      {ExtendedKey(scan::kF2), 2},
      {ExtendedKey(scan::kF1 + 2), 3},
      {ExtendedKey(scan::kF1 + 3), 4},
      {ExtendedKey(scan::kF1 + 4), 0},
      {key::kAltF1, 0},
      {ExtendedKey(scan::kF8), 0},
      {';', 0},  // 59, the F1 scan code as a character
      {platform::kKeyEsc, 0},
      {key::kUp, 0},
      {ExtendedKey(scan::kShiftF1), 5},
      {ExtendedKey(scan::kShiftF1 + 7), 12},
      {ExtendedKey(scan::kShiftF1 + 8), 0},  // Shift-F9
      {'T', 0},                              // 84, the Shift-F1 scan code as a character
  };
  // Messages 1 to 4 are on the plain keys and 5 to 12 on the shifted ones, so Shift-F8, seven
  // codes after Shift-F1, is 5 + 7 = 12. Any other key listed gives 0.
  for (const Case& c : cases) EXPECT_EQ(MessageOfKey(c.key), c.message) << c.key;
}

// One key press with the state before and after it. A playing of 0 means silence, and step lists
// stop, play and taken in that order: {true, 2, true} stops the current message, plays message 2
// and uses up the key.
struct KeyCase {
  const char* what;
  int playing;
  bool repeating;
  platform::KeyCode key;
  bool typedCall;
  KeyerStep step;
  bool repeatingAfter;
};

TEST(VoiceKeyer, OnlyEscStopsAMessageOnTheAirAndEndsTheRepeatWithACall) {
  const KeyCase cases[] = {
      {"F1 when idle", 0, false, ExtendedKey(scan::kF1), false, {false, 1, true}, true},
      {"F2 over a CQ", 1, true, ExtendedKey(scan::kF2), false, {true, 2, true}, false},
      {"F1 again restarts CQ", 1, true, ExtendedKey(scan::kF1), false, {true, 1, true}, true},
      {"Shift-F3 over the exchange",
       2,
       false,
       ExtendedKey(scan::kShiftF1 + 2),
       false,
       {true, 7, true},
       false},
      {"Esc stops and ends the repeat", 1, true, platform::kKeyEsc, false, {true, 0, true}, false},
      {"a call letter plays on, ends the repeat", 1, true, 'K', true, {false, 0, false}, false},
      {"Esc in the pause ends it", 0, true, platform::kKeyEsc, false, {false, 0, true}, false},
      {"a call in the pause ends it", 0, true, 'S', true, {false, 0, false}, false},
      {"a browse key: plays on, repeat on", 1, true, key::kUp, false, {false, 0, false}, true},
      {"a digit in the report field", 2, false, '5', false, {false, 0, false}, false},
      {"Enter plays on", 2, false, platform::kKeyEnter, false, {false, 0, false}, false},
      {"a key when nothing plays", 0, false, 'A', true, {false, 0, false}, false},
      {"Esc when nothing plays goes on",
       0,
       false,
       platform::kKeyEsc,
       false,
       {false, 0, false},
       false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    VoiceKeyer k;
    // F1 turns the repeat on only when a pause is set, so the cases that expect it need a value
    // above 0.
    k.repeatSeconds = 5;
    k.message = c.playing;
    // A message that plays here is on the air, where ordinary keys let it go on; off the air the
    // same key would stop it.
    k.onAir = c.playing != 0;
    k.repeating = c.repeating;
    KeyerStep step = KeyerKey(k, c.key, c.typedCall);
    EXPECT_EQ(step.stop, c.step.stop);
    EXPECT_EQ(step.play, c.step.play);
    EXPECT_EQ(step.taken, c.step.taken);
    // A call letter ends the repeat but is not taken, so the message plays on and the letter can
    // still reach the call field. Starting a message other than the CQ ends the repeat too.
    EXPECT_EQ(k.repeating, c.repeatingAfter);
  }
}

// PLAY checks a message off the air: any key ends it, as it always did.
TEST(VoiceKeyer, AnyKeyStopsACheckPlayedOffTheAir) {
  VoiceKeyer k;
  // The false marks the message as off the air, and that alone makes a plain letter stop it.
  MessageStarted(k, 3, false);
  const KeyerStep step = KeyerKey(k, 'A', true);
  EXPECT_TRUE(step.stop);
  // The letter stops the message and is still left for the caller to handle as typing.
  EXPECT_FALSE(step.taken);
}

TEST(VoiceKeyer, WithoutTheRepeatOptionF1CallsCqOnce) {
  VoiceKeyer k;
  EXPECT_EQ(KeyerKey(k, ExtendedKey(scan::kF1), false).play, 1);
  // The default pause leaves the repeat off, so even 90 seconds after the end of the CQ no tick
  // starts another.
  EXPECT_FALSE(k.repeating);
  MessageStarted(k, 1, true);
  MessageEnded(k, 10 * kSecond, false);
  EXPECT_EQ(KeyerTick(k, 100 * kSecond).play, 0);
}

TEST(VoiceKeyer, TheRepeatCountsDownFromTheEndOfEachCq) {
  VoiceKeyer k;
  k.repeatSeconds = 3;
  KeyerKey(k, ExtendedKey(scan::kF1), false);
  MessageStarted(k, 1, true);
  EXPECT_EQ(SecondsToNextCq(k, 1 * kSecond), 0) << "no countdown while CQ plays";
  EXPECT_EQ(KeyerTick(k, 1 * kSecond).play, 0);
  MessageEnded(k, 2 * kSecond, false);
  // The pause runs from the end of the message, not its start: ended at second 2 with a pause of
  // 3, the next CQ is due at second 5. The countdown rounds up, so 0.999999 seconds left still
  // shows 1, and the tick fires at second 5 exactly but not one microsecond before.
  EXPECT_EQ(SecondsToNextCq(k, 2 * kSecond), 3);
  EXPECT_EQ(SecondsToNextCq(k, 2 * kSecond + 1), 3) << "rounded up";
  EXPECT_EQ(SecondsToNextCq(k, 4 * kSecond + 1), 1);
  EXPECT_EQ(KeyerTick(k, 5 * kSecond - 1).play, 0);
  EXPECT_EQ(KeyerTick(k, 5 * kSecond).play, kCqMessage);
}

TEST(VoiceKeyer, AFailedMessageOrACheckByPlayEndsTheRepeat) {
  VoiceKeyer k;
  k.repeatSeconds = 3;
  KeyerKey(k, ExtendedKey(scan::kF1), false);
  MessageStarted(k, 1, true);
  // The true reports a failure. Without it the next CQ would be due at second 3, and the tick at
  // second 10 would start it.
  MessageEnded(k, 0, true);
  EXPECT_FALSE(k.repeating);
  EXPECT_EQ(KeyerTick(k, 10 * kSecond).play, 0);

  // F1 turns the repeat on again, so the false below can only come from starting message 3 off the
  // air.
  KeyerKey(k, ExtendedKey(scan::kF1), false);
  MessageStarted(k, 3, false);
  EXPECT_FALSE(k.repeating);
  EXPECT_FALSE(k.onAir);
}

}  // namespace
}  // namespace kal::core
