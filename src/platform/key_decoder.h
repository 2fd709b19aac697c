#pragma once
// Turns the bytes a terminal sends for a key press into PC key codes. Pure functions over a
// byte buffer: the curses terminal feeds it what it read, tests feed it tables.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/terminal.h"

namespace kal::platform {

struct DecodedKey {
  enum class Kind : uint8_t {
    Key,       // `key` was decoded from the first `length` bytes
    Skip,      // the first `length` bytes are no key (unknown sequence, bad UTF-8): drop them
    NeedMore,  // the bytes so far could be the start of a longer sequence: read more first
  };
  Kind kind = Kind::NeedMore;
  KeyCode key = 0;
  size_t length = 0;
};

// Decodes the first key at the front of `bytes`. While `moreMayCome` (the rest of a sequence
// may still arrive), an incomplete sequence asks for more; once it is false (the short
// escape delay has passed) every non-empty buffer gives a Key or a Skip, a lone Esc being 27.
// Esc in front of a key that has an Alt form gives the Alt key (Esc x is Alt-X, Esc F1 is
// Alt-F1). Never returns the key code 0 and never leaks the bytes of a sequence as keys.
DecodedKey DecodeKey(std::string_view bytes, bool moreMayCome);

// The Alt form of a key: letters and digits to their Alt scan codes, F1..F12 to Alt-F1..F12.
std::optional<KeyCode> AltFormOf(KeyCode key);

// F1..F12 without modifiers.
bool IsPlainFunctionKey(KeyCode key);

// Esc pressed shortly before a function key, more slowly than the escape delay, still makes
// it the Alt function key: Esc then F1 is Alt-F1 where the desktop or the console keeps
// Alt-F1 for itself. Plain function keys have no use of their own in the program, and the
// Esc itself, already passed on, is ignored by the entry line.
inline constexpr int64_t kEscapePrefixWindowMicros = 1'000'000;
struct EscapePrefix {
  int64_t escAtMicros = -1;  // when the last key, an Esc, was passed on; -1: it was no Esc
};
// The key to pass on for `key` read at `nowMicros`; remembers an Esc for the next key.
KeyCode ApplyEscapePrefix(EscapePrefix& prefix, KeyCode key, int64_t nowMicros);

}  // namespace kal::platform
