/*
 * Checks that a CallIndex gives back the number each call text was first added with, tells texts
 * apart exactly, and still does so after growing far beyond its initial size.
 */
#include "core/call_index.h"

#include <gtest/gtest.h>

#include <string>

namespace kal::core {
namespace {

TEST(CallIndex, FindsWhatWasAddedAndNothingElse) {
  CallIndex index(2);  // grows past what it was sized for
  const std::string calls[] = {"A",      "AA",     "AAA", "S51ABC", "S51ABC/QRP", "YU1ABCDEFGHIJK",
                               "S5\xFE", "s51abc", "0",   "//",     "Z9Z9Z9Z9Z9"};
  int value = 0;
  for (const std::string& call : calls) index.Add(call, value++);
  index.Add("S51ABC", 99);  // a call held keeps its first number
  EXPECT_EQ(index.size(), std::size(calls));
  value = 0;
  for (const std::string& call : calls) EXPECT_EQ(index.Find(call), value++) << call;
  // The misses include prefixes of held calls, one call lengthened, one with its last character
  // changed and one in mixed case.
  for (const char* other : {"", "AAAA", "S51AB", "S51ABD", "S51ABC/QR", "YU1ABCDEFGHIJ", "S5",
                            "S51abc", "9", "/", "Z9Z9Z9Z9Z"}) {
    EXPECT_FALSE(index.Holds(other)) << other;
  }
  for (int i = 0; i < 5000; ++i) index.Add("S5" + std::to_string(i), 1000 + i);
  for (int i = 0; i < 5000; i += 97) EXPECT_EQ(index.Find("S5" + std::to_string(i)), 1000 + i);
  // Asked again after 5000 more calls, so growth must carry older entries over.
  EXPECT_EQ(index.Find("S51ABC"), 3);
}

}  // namespace
}  // namespace kal::core
