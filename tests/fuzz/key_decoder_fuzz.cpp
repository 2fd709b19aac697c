// Build: clang++ -std=c++20 -g -fsanitize=fuzzer,address,undefined -Isrc \
//   tests/fuzz/key_decoder_fuzz.cpp src/platform/key_decoder.cpp src/platform/cp437.cpp
// libFuzzer target for the key decoder: any bytes, with the escape delay passing at any
// point, must decode with progress, within the buffer, and never give the key code 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kal::platform::DecodedKey;
  if (size == 0) return 0;
  // The first byte chooses after how many bytes the escape delay passes.
  size_t delayAfter = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t consumed = 0;
  while (!bytes.empty()) {
    bool moreMayCome = consumed < delayAfter;
    DecodedKey d = kal::platform::DecodeKey(bytes, moreMayCome);
    if (d.kind == DecodedKey::Kind::NeedMore) {
      if (!moreMayCome) std::abort();  // after the delay every buffer must decode
      d = kal::platform::DecodeKey(bytes, false);
      if (d.kind == DecodedKey::Kind::NeedMore) std::abort();
    }
    if (d.length == 0 || d.length > bytes.size()) std::abort();
    if (d.kind == DecodedKey::Kind::Key && d.key == 0) std::abort();
    bytes.remove_prefix(d.length);
    consumed += d.length;
  }
  return 0;
}
