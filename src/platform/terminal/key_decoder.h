#pragma once
// Turns the bytes a terminal sends for a key press into PC key codes. Pure functions over a
// byte buffer: the curses terminal feeds it what it read, tests feed it tables.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/terminal.h"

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
// `sameRead`: how many bytes at the front arrived in one read with the first (all of them when
// left out). Esc stands for Alt in front of a key (Esc x is Alt-X) only when the key came in
// that same read, as a terminal sends Meta, and never in front of F1-F4: a key typed after an
// Esc is a key of its own, and Esc then a message key is stop, then play again. Never returns
// the key code 0 and never leaks the bytes of a sequence as keys.
DecodedKey DecodeKey(std::string_view bytes, bool moreMayCome, size_t sameRead = SIZE_MAX);

// The bytes read from a terminal and not yet decoded, with the length of each read that
// brought them, oldest first.
struct KeyInput {
  std::string bytes;
  std::deque<size_t> readLengths;
};
// Adds the bytes of one read.
void AppendRead(KeyInput& input, std::string_view bytes);
// Decodes the first key of the input (as DecodeKey, with the read it came in) and removes its
// bytes; NeedMore leaves them in place.
DecodedKey TakeDecodedKey(KeyInput& input, bool moreMayCome);

// The Alt form of a key: letters and digits to their Alt scan codes, F1..F12 to Alt-F1..F12.
std::optional<KeyCode> AltFormOf(KeyCode key);

// F1..F12 without modifiers.
bool IsPlainFunctionKey(KeyCode key);

}  // namespace kal::platform
