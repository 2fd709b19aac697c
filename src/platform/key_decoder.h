#pragma once
// Turns the bytes a terminal sends for a key press into PC key codes. Pure functions over a
// byte buffer: the curses terminal feeds it what it read, tests feed it tables.
#include <cstddef>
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

// Function keys have no use of their own in the program, so an Esc pressed shortly before one
// (more slowly than the escape delay) still makes it the Alt function key; see the terminal.
bool IsPlainFunctionKey(KeyCode key);

}  // namespace kal::platform
