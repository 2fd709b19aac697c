/*
 * Checks which texts pass as call signs, and that the generator of one-character variants is
 * complete and free of repeats. The generator is held against OneCharacterApart for each text it
 * gives, and against a count worked out from the call's length, its runs of equal characters and
 * the size of the alphabet.
 */
#include "core/call_sign.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/log_check.h"

namespace kal::core {
namespace {

TEST(CouldBeCallSign, TakesCallShapesOnly) {
  struct Case {
    const char* text;
    bool call;
  };
  for (Case c : {Case{"S51ABC", true},    Case{"S52O", true},           Case{"9A1A", true},
                 Case{"3DA0RU", true},    Case{"4O3XYZ", true},         Case{"E73Y", true},
                 Case{"T91A", true},      Case{"YU1ABCDEFGHIJK", true}, Case{"S51ABC/P", true},
                 Case{"OE/S51ABC", true}, Case{"YT2BB/QRP", true},      Case{"OH2XY1", true},
                 Case{"SABCD", false},    Case{"S59", false},           Case{"59", false},
                 Case{"599", false},      Case{"ABCD1", false},         Case{"S5", false},
                 Case{"1ABC", false},     Case{"S51ABC/", false},       Case{"/S51ABC", false},
                 Case{"S51-AB", false},   Case{"S51 AB", false},        Case{"P/QRP", false},
                 Case{"", false}}) {
    EXPECT_EQ(CouldBeCallSign(c.text), c.call) << c.text;
  }
}

TEST(ForEachOneCharacterVariant, GivesEveryTextOneApartOnce) {
  const std::size_t alphabet = kCallCharacters.size();
  for (std::string call : {"S51ABC", "OK1AAB", "E7", "A", "SS/P"}) {
    std::set<std::string> seen;
    std::size_t visits = 0;
    ForEachOneCharacterVariant(call, [&](const std::string& text) {
      ++visits;
      seen.insert(text);
      EXPECT_TRUE(OneCharacterApart(call, text)) << call << " " << text;
    });
    EXPECT_EQ(seen.size(), visits) << call << ": a text came twice";
    // Changed: n * (alphabet - 1); left out: one per run of equal characters; added: n + 1
    // places times the alphabet, less the n that repeat the character before them.
    std::size_t runs = 0;
    // Removing either of two equal neighbours gives the same text, so OK1AAB has 6 characters but
    // only 5 distinct removals.
    for (std::size_t i = 0; i < call.size(); ++i) runs += i == 0 || call[i] != call[i - 1];
    const std::size_t n = call.size();
    // For OK1AAB with an alphabet of a characters this is 6(a - 1) + 5 + 7a - 6 = 13a - 7. An
    // inserted character equal to the one before it is subtracted because inserting it one place
    // earlier gives the same text.
    EXPECT_EQ(visits, n * (alphabet - 1) + runs + (n + 1) * alphabet - n) << call;
  }
}

}  // namespace
}  // namespace kal::core
