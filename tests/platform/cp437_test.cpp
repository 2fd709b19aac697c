#include "platform/cp437.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.unicode) << int(c.byte);
    EXPECT_EQ(UnicodeToCp437(c.unicode), c.byte) << int(c.byte);
    EXPECT_EQ(Cp437ToAscii(c.byte), c.ascii) << int(c.byte);
  }
}

TEST(Cp437, Utf8RoundTripKeepsEveryByteAbove31) {
  std::string all;
  for (int b = 32; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
  EXPECT_EQ(Utf8ToCp437("\xE2\x82\xAC"), "");  // the euro sign has no cp437 byte
}

TEST(Cp437, UpperCaseUsesTheCp437CapitalOrThePlainCapital) {
  struct Case {
    uint8_t byte;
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
    std::string_view plain;
  } cases[] = {{U'Č', "C"}, {U'ž', "z"}, {U'Đ', "D"}, {U'đ', "d"},  {U'Ł', "L"},  {U'ı', "i"},
               {U'Ü', "U"}, {U'ÿ', "y"}, {U'Ÿ', "Y"}, {U'ß', "ss"}, {U'Æ', "AE"}, {U'ț', "t"},
               {U'×', ""},  {U'€', ""},  {U'a', ""},  {U'Ω', ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(PlainLatinSpelling(c.codePoint), c.plain) << uint32_t(c.codePoint);
  }
}

TEST(Cp437, PlainAsciiKeepsLettersAndDropsTheRest) {
  EXPECT_EQ(Cp437ToPlainAscii("M\x81"
                              "ller \x87"
                              "a\x84 Stra\xE1"
                              "e"),
            "Muller caa Strasse");
  EXPECT_EQ(Cp437ToPlainAscii("\xC9\xCD\xFE\x01\x7F|~"), "|~");
}

}  // namespace
}  // namespace kal::platform
