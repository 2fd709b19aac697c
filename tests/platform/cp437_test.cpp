/*
 * Checks the conversions between CP437 bytes and Unicode, UTF-8, ASCII, capitals, plain Latin
 * spellings and terminal line glyphs. Most tests walk a table of inputs and expected results, and
 * the failing input is printed as a number. The UTF-8 test instead runs through the bytes from 32
 * to 255 and compares the result with a small encoder of its own, fed from the Unicode mapping.
 * The tests share no state and can run in any order.
 */
#include "platform/common/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace kal::platform {
namespace {

TEST(Cp437, DrawingCharactersMapBothWays) {
  struct Case {
    uint8_t byte;
    char32_t unicode;
    char ascii;
  } cases[] = {{201, U'╔', '+'}, {205, U'═', '='}, {186, U'║', '|'}, {219, U'█', '#'},
               {254, U'■', '#'}, {225, U'ß', 'B'}, {24, U'↑', '^'},  {25, U'↓', 'v'},
               {17, U'◄', '<'},  {196, U'─', '-'}, {'A', U'A', 'A'}};
  for (const auto& c : cases) {
    // The cast makes a failure print 201 rather than a raw character, since a uint8_t is streamed
    // as a char.
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.unicode) << int(c.byte);
    EXPECT_EQ(UnicodeToCp437(c.unicode), c.byte) << int(c.byte);
    EXPECT_EQ(Cp437ToAscii(c.byte), c.ascii) << int(c.byte);
  }
}

// UTF-8 of one character (the cp437 table reaches no further than three bytes).
std::string Utf8Of(char32_t ch) {
  if (ch < 0x80) return std::string(1, static_cast<char>(ch));
  // Two bytes carry 5 and 6 bits: ß, U+00DF, becomes C3 9F.
  if (ch < 0x800) {
    return {static_cast<char>(0xC0 | (ch >> 6)), static_cast<char>(0x80 | (ch & 0x3F))};
  }
  // Three bytes carry 4, 6 and 6 bits: ═, U+2550, becomes E2 95 90.
  return {static_cast<char>(0xE0 | (ch >> 12)), static_cast<char>(0x80 | ((ch >> 6) & 0x3F)),
          static_cast<char>(0x80 | (ch & 0x3F))};
}

// Every byte above 31 becomes its own character, so that no two bytes look alike.
TEST(Cp437, Utf8GivesEveryByteAbove31ACharacterOfItsOwn) {
  std::string all, expected;
  std::set<std::string> seen;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int b = 32; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    all += static_cast<char>(byte);
    const std::string one = Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
    EXPECT_EQ(one, Utf8Of(Cp437ToUnicode(byte))) << b;
    // The insert reports false when an earlier byte already gave the same character.
    EXPECT_TRUE(seen.insert(one).second) << b;
    expected += one;
  }
  // Converting the whole run at once must equal the single conversions joined, so no byte's result
  // depends on its neighbours.
  EXPECT_EQ(Cp437ToUtf8(all), expected);
}

TEST(Cp437, UpperCaseUsesTheCp437CapitalOrThePlainCapital) {
  struct Case {
    uint8_t byte;
    // A string, not a byte, because 0xE1 (ß) grows to the two letters SS.
    std::string capital;
  } cases[] = {
      {'a', "A"},     {'z', "Z"},     {'A', "A"},     {'5', "5"},     {'/', "/"},
      {0x81, "\x9A"}, {0x87, "\x80"}, {0x82, "\x90"}, {0x84, "\x8E"}, {0x86, "\x8F"},
      {0x91, "\x92"}, {0x94, "\x99"}, {0xA4, "\xA5"}, {0x9A, "\x9A"}, {0x80, "\x80"},
      {0x85, "A"},    {0x83, "A"},    {0x8A, "E"},    {0x8D, "I"},    {0xA2, "O"},
      {0x97, "U"},    {0x98, "Y"},    {0xE1, "SS"},   {0xB0, "\xB0"}, {0xE0, "\xE0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437UpperCase(c.byte), c.capital) << int(c.byte);
}

TEST(Cp437, PlainLatinSpellings) {
  struct Case {
    char32_t codePoint;
    // Empty means that no spelling is given, which holds for the plain letter a as well as for €
    // and Ω.
    std::string_view plain;
  } cases[] = {{U'Č', "C"}, {U'ž', "z"}, {U'Đ', "D"}, {U'đ', "d"},  {U'Ł', "L"},  {U'ı', "i"},
               {U'Ü', "U"}, {U'ÿ', "y"}, {U'Ÿ', "Y"}, {U'ß', "ss"}, {U'Æ', "AE"}, {U'ț', "t"},
               {U'×', ""},  {U'€', ""},  {U'a', ""},  {U'Ω', ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(PlainLatinSpelling(c.codePoint), c.plain) << uint32_t(c.codePoint);
  }
}

TEST(Cp437, PlainAsciiKeepsLettersAndDropsTheRest) {
  // The literal is split because a hex escape takes in every hex digit that follows: the a after
  // \x87 would become part of the number.
  EXPECT_EQ(Cp437ToPlainAscii("M\x81"
                              "ller \x87"
                              "a\x84 Stra\xE1"
                              "e"),
            "Muller caa Strasse");
  EXPECT_EQ(Cp437ToPlainAscii("\xC9\xCD\xFE\x01\x7F|~"), "|~");
}

// Single and double lines share one line-drawing glyph; letters and blanks have none, so the
// terminal falls back to their ASCII stand-in.
TEST(Cp437, LineGlyphsForTerminalsWithoutUnicode) {
  const struct {
    uint8_t byte;
    // None is also expected for 0xFE, a drawing character whose ASCII form is # in the first test.
    LineGlyph glyph;
  } cases[] = {
      {0xB3, LineGlyph::VerticalLine},
      {0xBA, LineGlyph::VerticalLine},
      {0xCD, LineGlyph::HorizontalLine},
      {0xC9, LineGlyph::UpperLeftCorner},
      {0xBF, LineGlyph::UpperRightCorner},
      {0xC8, LineGlyph::LowerLeftCorner},
      {0xBC, LineGlyph::LowerRightCorner},
      {0xCC, LineGlyph::LeftTee},
      {0xB5, LineGlyph::RightTee},
      {0xD1, LineGlyph::TopTee},
      {0xCA, LineGlyph::BottomTee},
      {0xCE, LineGlyph::Cross},
      {0xB1, LineGlyph::Shade},
      {0xDB, LineGlyph::Block},
      {0xF8, LineGlyph::Degree},
      {0xF1, LineGlyph::PlusMinus},
      {0xFA, LineGlyph::Bullet},
      {0x1E, LineGlyph::UpArrow},
      {0x19, LineGlyph::DownArrow},
      {0x10, LineGlyph::RightArrow},
      {0x1B, LineGlyph::LeftArrow},
      {'A', LineGlyph::None},
      {' ', LineGlyph::None},
      {0xFE, LineGlyph::None},
      {0x00, LineGlyph::None},
      {0x81, LineGlyph::None},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437LineGlyph(c.byte), c.glyph) << int{c.byte};
}

}  // namespace
}  // namespace kal::platform
