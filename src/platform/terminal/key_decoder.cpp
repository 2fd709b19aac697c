#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/common/cp437.h"
#include "platform/terminal/keys.h"

namespace kal::platform {
namespace {

constexpr uint8_t kEsc = 0x1B;
// Longer control sequences than this are no key any terminal sends: dropped.
constexpr size_t kMaxSequence = 32;

// Scan codes of the PC keyboard beyond those the program names in keys.h.
namespace pc {
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kShiftF1 = 84, kCtrlF1 = 94;  // ... F10 at +9
constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlPgDn = 118, kCtrlPgUp = 132;
constexpr uint8_t kF11 = 133, kF12 = 134;
constexpr uint8_t kShiftF11 = 135, kCtrlF11 = 137, kAltF11 = 139;  // ... F12 at +1
constexpr uint8_t kCtrlUp = 141, kCtrlDown = 145, kCtrlIns = 146, kCtrlDel = 147;
constexpr uint8_t kAltMinus = 130, kAltEquals = 131;
}  // namespace pc

// Scan codes of the Alt letters, a to z.
constexpr std::array<uint8_t, 26> kAltLetterScan = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                    36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                    31, 20, 22, 47, 17, 45, 21, 44};

// The keys that arrive as control sequences, before modifiers.
enum class Base : uint8_t { None, Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F };

struct Modifiers {
  bool shift = false, alt = false, ctrl = false;
};

// xterm's modifier parameter: 1 + (shift 1, alt 2, ctrl 4, meta 8).
Modifiers FromParameter(int parameter) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

KeyCode FunctionKey(int n, Modifiers m) {
  if (n < 1 || n > 12) return 0;
  if (n >= 11) {
    int i = n - 11;
    if (m.alt) return ExtendedKey(static_cast<uint8_t>(pc::kAltF11 + i));
    if (m.ctrl) return ExtendedKey(static_cast<uint8_t>(pc::kCtrlF11 + i));
    if (m.shift) return ExtendedKey(static_cast<uint8_t>(pc::kShiftF11 + i));
    return ExtendedKey(static_cast<uint8_t>(pc::kF11 + i));
  }
  int i = n - 1;
  if (m.alt) return ExtendedKey(static_cast<uint8_t>(scan::kAltF1 + i));
  if (m.ctrl) return ExtendedKey(static_cast<uint8_t>(pc::kCtrlF1 + i));
  if (m.shift) return ExtendedKey(static_cast<uint8_t>(pc::kShiftF1 + i));
  return ExtendedKey(static_cast<uint8_t>(scan::kF1 + i));
}

// A cursor or editing key; Ctrl gives the PC's Ctrl form where it has one, other
// modifiers are dropped.
KeyCode NavigationKey(Base base, Modifiers m) {
  struct Entry {
    Base base;
    uint8_t plain, ctrl;
  };
  static constexpr Entry kTable[] = {
      {Base::Up, scan::kUp, pc::kCtrlUp},         {Base::Down, scan::kDown, pc::kCtrlDown},
      {Base::Left, scan::kLeft, pc::kCtrlLeft},   {Base::Right, scan::kRight, pc::kCtrlRight},
      {Base::Home, scan::kHome, scan::kCtrlHome}, {Base::End, scan::kEnd, scan::kCtrlEnd},
      {Base::PgUp, scan::kPgUp, pc::kCtrlPgUp},   {Base::PgDn, scan::kPgDn, pc::kCtrlPgDn},
      {Base::Ins, scan::kIns, pc::kCtrlIns},      {Base::Del, scan::kDel, pc::kCtrlDel},
  };
  for (const Entry& e : kTable) {
    if (e.base == base) return ExtendedKey(m.ctrl ? e.ctrl : e.plain);
  }
  return 0;
}

struct BaseKey {
  Base base = Base::None;
  int functionNumber = 0;  // 1..12 for Base::F
};

KeyCode Resolve(BaseKey k, Modifiers m) {
  if (k.base == Base::None) return 0;
  if (k.base == Base::F) return FunctionKey(k.functionNumber, m);
  return NavigationKey(k.base, m);
}

// A key given as a character with modifiers (xterm's modifyOtherKeys and CSI u forms).
KeyCode CharacterWithModifiers(int ch, Modifiers m) {
  if (ch == 0x7F) return kKeyBackspace;  // DEL: Backspace, whatever the modifiers
  if (ch <= 0 || ch > 0x7E) return 0;
  auto key = static_cast<KeyCode>(ch);
  if (m.alt) return AltFormOf(key).value_or(0);
  if (m.ctrl && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) {
    return static_cast<KeyCode>(ch & 0x1F);
  }
  return key;
}

// The key a letter-final sequence (CSI or SS3) names.
BaseKey LetterBase(char final) {
  switch (final) {
    case 'A':
      return {Base::Up};
    case 'B':
      return {Base::Down};
    case 'C':
      return {Base::Right};
    case 'D':
      return {Base::Left};
    case 'H':
      return {Base::Home};
    case 'F':
      return {Base::End};
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return {Base::F, final - 'P' + 1};
    default:
      return {};
  }
}

// The key a "CSI number ~" sequence names (xterm, screen/tmux, linux console, rxvt).
BaseKey TildeBase(int number) {
  switch (number) {
    case 1:
    case 7:
      return {Base::Home};
    case 2:
      return {Base::Ins};
    case 3:
      return {Base::Del};
    case 4:
    case 8:
      return {Base::End};
    case 5:
      return {Base::PgUp};
    case 6:
      return {Base::PgDn};
    default:
      break;
  }
  static constexpr int kFunctionCodes[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int i = 0; i < 12; ++i) {
    if (kFunctionCodes[i] == number) return {Base::F, i + 1};
  }
  return {};
}

// SS3 keys of the numeric keypad in application mode: the characters they stand for.
KeyCode KeypadCharacter(char final) {
  if (final == 'M') return kKeyEnter;
  if (final >= 'p' && final <= 'y') return static_cast<KeyCode>('0' + (final - 'p'));
  switch (final) {
    case 'j':
      return '*';
    case 'k':
      return '+';
    case 'l':
      return ',';
    case 'm':
      return '-';
    case 'n':
      return '.';
    case 'o':
      return '/';
    default:
      return 0;
  }
}

struct Sequence {
  enum class State : uint8_t { Complete, Incomplete } state = State::Incomplete;
  KeyCode key = 0;  // 0: a complete sequence that is no key
  size_t length = 0;
};

constexpr Sequence Incomplete(size_t length) {
  return {Sequence::State::Incomplete, 0, length};
}
constexpr Sequence Complete(KeyCode key, size_t length) {
  return {Sequence::State::Complete, key, length};
}

// Parses the control sequence (CSI "ESC [" or SS3 "ESC O") at the front of s.
Sequence ParseSequence(std::string_view s) {
  const bool ss3 = s[1] == 'O';
  if (!ss3 && s.size() >= 3 && s[2] == '[') {  // linux console F1..F5: ESC [ [ A..E
    if (s.size() < 4) return Incomplete(s.size());
    char f = s[3];
    KeyCode key = f >= 'A' && f <= 'E' ? FunctionKey(f - 'A' + 1, {}) : 0;
    return Complete(key, 4);
  }
  std::array<int, 4> params{};
  size_t count = 0;
  bool sawDigit = false;
  size_t i = 2;
  for (; i < s.size(); ++i) {
    auto b = static_cast<uint8_t>(s[i]);
    if (b >= '0' && b <= '9') {
      if (count < params.size() && params[count] < 100000) {
        params[count] = params[count] * 10 + (b - '0');
      }
      sawDigit = true;
      continue;
    }
    if (b == ';') {
      ++count;
      continue;
    }
    if (b == '$' && sawDigit) break;       // rxvt's shifted keys end in '$'
    if (b >= 0x20 && b <= 0x3F) continue;  // other parameter and intermediate bytes
    if (b >= 0x40 && b <= 0x7E) break;     // the final byte
    return Complete(0, i);                 // a broken sequence ends before this byte
  }
  if (i >= s.size()) return Incomplete(s.size());
  const char final = s[i];
  const size_t length = i + 1;
  if (length > kMaxSequence) return Complete(0, length);
  const size_t paramCount = sawDigit || count > 0 ? count + 1 : 0;
  const int first = params[0];
  Modifiers mods = paramCount >= 2 ? FromParameter(params[1]) : Modifiers{};

  if (ss3) {
    if (paramCount == 1) mods = FromParameter(first);  // old xterm: ESC O 3 P
    if (KeyCode k = KeypadCharacter(final)) return Complete(k, length);
    return Complete(Resolve(LetterBase(final), mods), length);
  }
  switch (final) {
    case '~':
      if (first == 27 && paramCount >= 3) {  // modifyOtherKeys: ESC [ 27 ; mod ; char ~
        return Complete(CharacterWithModifiers(params[2], FromParameter(params[1])), length);
      }
      return Complete(Resolve(TildeBase(first), mods), length);
    case '^':
    case '@':
      mods.ctrl = true;
      return Complete(Resolve(TildeBase(first), mods), length);
    case '$':
      mods.shift = true;
      return Complete(Resolve(TildeBase(first), mods), length);
    case 'u':  // CSI u: ESC [ char ; mod u
      return Complete(CharacterWithModifiers(first, mods), length);
    case 'Z':
      return Complete(ExtendedKey(pc::kShiftTab), length);
    case 'M':
      if (paramCount == 0) {  // an X10 mouse report carries three more bytes
        if (s.size() < length + 3) return Incomplete(s.size());
        return Complete(0, length + 3);
      }
      return Complete(0, length);
    default:
      return Complete(Resolve(LetterBase(final), mods), length);
  }
}

DecodedKey Key(KeyCode key, size_t length) {
  return {DecodedKey::Kind::Key, key, length};
}
DecodedKey Skip(size_t length) {
  return {DecodedKey::Kind::Skip, 0, length};
}
DecodedKey NeedMore() {
  return {DecodedKey::Kind::NeedMore, 0, 0};
}

// A sequence (at s, which starts with ESC [ or ESC O) turned into a decoder answer.
DecodedKey FromSequence(std::string_view s, bool moreMayCome, size_t prefix) {
  Sequence seq = ParseSequence(s);
  if (seq.state == Sequence::State::Incomplete) {
    return moreMayCome ? NeedMore() : Skip(prefix + seq.length);
  }
  if (seq.key == 0) return Skip(prefix + seq.length);
  return Key(seq.key, prefix + seq.length);
}

// The voice keyer's message keys: Esc in front of one is the Esc that stopped a message (or
// closed a pop-up), then the key, never its Alt form.
bool IsMessageKey(KeyCode key) {
  const auto s = static_cast<uint8_t>(key >> 8);
  return (key & 0xFF) == 0 && s >= scan::kF1 && s < scan::kF1 + 4;
}

// The Alt form the Esc prefix gives `key`, if it may give one.
std::optional<KeyCode> PrefixedAltForm(KeyCode key) {
  if (IsMessageKey(key)) return std::nullopt;
  return AltFormOf(key);
}

DecodedKey DecodeEscape(std::string_view s, bool moreMayCome, size_t sameRead) {
  if (s.size() == 1) return moreMayCome ? NeedMore() : Key(kKeyEsc, 1);
  const char second = s[1];
  // A sequence may come in pieces; an Esc prefix only together with its key.
  const bool prefixJoins = sameRead >= 2;
  if (second == '[' || second == 'O') {
    // A lone "ESC O" that nothing completes was Esc then O typed at once: Alt-O.
    if (second == 'O' && s.size() == 2 && !moreMayCome) {
      return prefixJoins ? Key(ExtendedKey(scan::kAltO), 2) : Key(kKeyEsc, 1);
    }
    return FromSequence(s, moreMayCome, 0);
  }
  if (!prefixJoins) return Key(kKeyEsc, 1);
  if (second == static_cast<char>(kEsc)) {
    // Esc in front of a control sequence: its Alt form (Esc F8 is Alt-F8).
    if (s.size() == 2) {
      if (moreMayCome && sameRead > 2) return NeedMore();
      return Key(kKeyEsc, 1);
    }
    if ((s[2] == '[' || s[2] == 'O') && sameRead >= 3) {
      DecodedKey inner = FromSequence(s.substr(1), moreMayCome, 1);
      if (inner.kind == DecodedKey::Kind::NeedMore) return inner;
      if (inner.kind == DecodedKey::Kind::Key) {
        if (auto alt = PrefixedAltForm(inner.key)) return Key(*alt, inner.length);
      }
    }
    return Key(kKeyEsc, 1);  // the first Esc alone; what follows is decoded on its own
  }
  auto b = static_cast<uint8_t>(second);
  if (b < 0x80) {
    if (auto alt = AltFormOf(b)) return Key(*alt, 2);
  }
  return Key(kKeyEsc, 1);
}

DecodedKey DecodeUtf8(std::string_view s, bool moreMayCome) {
  auto lead = static_cast<uint8_t>(s[0]);
  size_t extra;
  char32_t cp;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return Skip(1);
  }
  for (size_t k = 1; k <= extra; ++k) {
    if (k >= s.size()) return moreMayCome ? NeedMore() : Skip(s.size());
    auto b = static_cast<uint8_t>(s[k]);
    if ((b & 0xC0) != 0x80) return Skip(k);
    cp = (cp << 6) | (b & 0x3F);
  }
  const size_t length = extra + 1;
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Skip(length);
  auto byte = UnicodeToCp437(cp);
  if (byte && *byte >= 0x80) return Key(*byte, length);
  // A letter cp437 lacks goes in as its plain Latin letter (Č as C). Glyphs that stand for
  // control codes (a typed smiley) never become control keys.
  std::string_view plain = PlainLatinSpelling(cp);
  if (!byte && !plain.empty()) return Key(static_cast<uint8_t>(plain.front()), length);
  return Skip(length);
}

KeyCode PlainByte(uint8_t b) {
  if (b == '\r' || b == '\n') return kKeyEnter;
  if (b == 0x7F || b == 0x08) return kKeyBackspace;
  return b;  // 0 (Ctrl-Space) stays 0: no key
}

}  // namespace

std::optional<KeyCode> AltFormOf(KeyCode key) {
  if (key >= 'a' && key <= 'z') return ExtendedKey(kAltLetterScan[key - 'a']);
  if (key >= 'A' && key <= 'Z') return ExtendedKey(kAltLetterScan[key - 'A']);
  if (key >= '1' && key <= '9') return ExtendedKey(static_cast<uint8_t>(scan::kAlt1 + key - '1'));
  if (key == '0') return ExtendedKey(static_cast<uint8_t>(scan::kAlt1 + 9));
  if (key == '-') return ExtendedKey(pc::kAltMinus);
  if (key == '=') return ExtendedKey(pc::kAltEquals);
  if (key == ',') return ExtendedKey(scan::kAltComma);
  if (key == '.') return ExtendedKey(scan::kAltPeriod);
  if (IsPlainFunctionKey(key)) {
    uint8_t s = static_cast<uint8_t>(key >> 8);
    if (s >= scan::kF1 && s <= scan::kF10) {
      return ExtendedKey(static_cast<uint8_t>(scan::kAltF1 + s - scan::kF1));
    }
    return ExtendedKey(static_cast<uint8_t>(pc::kAltF11 + s - pc::kF11));
  }
  return std::nullopt;
}

bool IsPlainFunctionKey(KeyCode key) {
  if ((key & 0xFF) != 0) return false;
  uint8_t s = static_cast<uint8_t>(key >> 8);
  return (s >= scan::kF1 && s <= scan::kF10) || s == pc::kF11 || s == pc::kF12;
}

DecodedKey DecodeKey(std::string_view bytes, bool moreMayCome, size_t sameRead) {
  if (bytes.empty()) return NeedMore();
  auto b = static_cast<uint8_t>(bytes[0]);
  if (b == kEsc) return DecodeEscape(bytes, moreMayCome, sameRead);
  if (b >= 0x80) return DecodeUtf8(bytes, moreMayCome);
  KeyCode key = PlainByte(b);
  return key == 0 ? Skip(1) : Key(key, 1);
}

void AppendRead(KeyInput& input, std::string_view bytes) {
  if (bytes.empty()) return;
  input.bytes.append(bytes);
  input.readLengths.push_back(bytes.size());
}

DecodedKey TakeDecodedKey(KeyInput& input, bool moreMayCome) {
  const size_t sameRead =
      input.readLengths.empty() ? input.bytes.size() : input.readLengths.front();
  DecodedKey d = DecodeKey(input.bytes, moreMayCome, sameRead);
  if (d.kind == DecodedKey::Kind::NeedMore) return d;
  input.bytes.erase(0, d.length);
  for (size_t left = d.length; left > 0 && !input.readLengths.empty();) {
    const size_t taken = std::min(left, input.readLengths.front());
    left -= taken;
    input.readLengths.front() -= taken;
    if (input.readLengths.front() == 0) input.readLengths.pop_front();
  }
  return d;
}

}  // namespace kal::platform
