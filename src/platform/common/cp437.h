#pragma once
// Code page 437: the character set of the cell model and of every file the program writes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kal::platform {

// The Unicode code point shown for a cp437 byte (0 shows as a blank).
char32_t Cp437ToUnicode(uint8_t byte);
// The cp437 byte for a code point, when cp437 has it.
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);
// A plain-ASCII stand-in for a cp437 byte, for terminals without Unicode.
char Cp437ToAscii(uint8_t byte);
// The glyphs of a terminal's line-drawing set that stand in for cp437's lines, corners, blocks
// and arrows on terminals without Unicode (single and double lines alike).
enum class LineGlyph : uint8_t {
  None,
  VerticalLine,
  HorizontalLine,
  UpperLeftCorner,
  UpperRightCorner,
  LowerLeftCorner,
  LowerRightCorner,
  LeftTee,
  RightTee,
  TopTee,
  BottomTee,
  Cross,
  Shade,
  Block,
  Degree,
  PlusMinus,
  Bullet,
  UpArrow,
  DownArrow,
  RightArrow,
  LeftArrow,
};
// The line-drawing glyph for a cp437 byte, None when it has none.
LineGlyph Cp437LineGlyph(uint8_t byte);
// cp437 bytes to UTF-8 text, and back (characters cp437 lacks are dropped).
std::string Cp437ToUtf8(std::string_view bytes);
// cp437 bytes as plain ASCII, each by its stand-in.
std::string Cp437ToAsciiText(std::string_view bytes);

// The plain Latin spelling of a letter with a diacritic, or of a ligature, beyond ASCII: "C"
// for Č, "d" for đ, "ss" for ß, "AE" for Æ; empty for anything else.
std::string_view PlainLatinSpelling(char32_t codePoint);
// The capital form of a cp437 byte as cp437 bytes, for fields that take capitals: a-z and the
// cp437 letters that have a cp437 capital (ü gives Ü) become that capital; a letter whose
// capital cp437 lacks becomes its plain capital (à gives A, ß gives SS); other bytes stay.
std::string Cp437UpperCase(uint8_t byte);
// cp437 text as printable ASCII: each letter beyond ASCII becomes its plain spelling (Ü gives
// U); every other byte outside printable ASCII is dropped.
std::string Cp437ToPlainAscii(std::string_view bytes);

}  // namespace kal::platform
