// libFuzzer entry point of one target; the build names its body with KALDERON_FUZZ_BODY.
// Every target works in a scratch directory of its own, made at start and removed at exit,
// so corpus and artifact paths given to it must be absolute.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_bodies.h"

namespace {

std::filesystem::path& ScratchDirectory() {
  static std::filesystem::path dir;
  return dir;
}

void RemoveScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchDirectory(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::path base =
      std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
  std::string pattern = (base / "kalderon-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  ScratchDirectory() = pattern;
  std::filesystem::current_path(pattern);
  std::atexit(RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kal::fuzz::KALDERON_FUZZ_BODY(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
