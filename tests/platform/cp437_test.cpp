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

}  // namespace
}  // namespace kal::platform
