#pragma once
// CALLS.DAT text for the call database tests.
#include <string>
#include <string_view>

#include "platform/common/concat.h"

namespace kal::test {

// `count` lines "Cn" blank-filled to 8, then the district, CR LF ended; n counts from `first`.
inline std::string CallsFileLines(int first, int count, std::string_view district) {
  std::string s;
  for (int i = first; i < first + count; ++i) {
    std::string call = platform::Concat("C", std::to_string(i));
    call.resize(8, ' ');
    s += call + std::string(district) + "\r\n";
  }
  return s;
}

}  // namespace kal::test
