#pragma once
// Reads the samples of a sound file (FLAC or WAV, 16 bit) through libsndfile, as a test checks
// what the program recorded or wrote; empty when the file cannot be read.
#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kal::test {

inline std::vector<int16_t> ReadSoundSamples(const std::filesystem::path& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (f == nullptr) return {};
  std::vector<int16_t> samples;
  std::vector<int16_t> buffer(4096);
  for (sf_count_t n; (n = sf_readf_short(f, buffer.data(), 4096)) > 0;)
    samples.insert(samples.end(), buffer.begin(), buffer.begin() + n);
  sf_close(f);
  return samples;
}

}  // namespace kal::test
