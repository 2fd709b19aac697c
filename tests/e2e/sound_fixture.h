#pragma once
// Sound for the voice keyer's end-to-end runs: WAV files written byte by byte, and the test's
// own ALSA configuration, whose default device is ALSA's file plugin over the null device:
// whatever is played is appended to one file (so that repeated messages all stay), and
// recording reads from another.
#include <cstdint>
#include <filesystem>
#include <string>

namespace kal::e2e {

// The value's low bytes, least significant first.
inline std::string Le(uint32_t value, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s += static_cast<char>((value >> (8 * i)) & 0xFF);
  return s;
}

// Mono 16-bit samples, each pair of bytes distinct from its neighbours.
inline std::string Samples(size_t count, int seed) {
  std::string s;
  for (size_t i = 0; i < count; ++i) {
    auto v = static_cast<uint16_t>((i * 7 + static_cast<size_t>(seed) * 1000) % 30000);
    s += Le(v, 2);
  }
  return s;
}

// A mono 16-bit PCM WAV file of the samples.
inline std::string Wav(const std::string& samples, uint32_t rate) {
  auto size = static_cast<uint32_t>(samples.size());
  return "RIFF" + Le(36 + size, 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) + Le(1, 2) + Le(rate, 4) +
         Le(rate * 2, 4) + Le(2, 2) + Le(16, 2) + "data" + Le(size, 4) + samples;
}

// The configuration for ALSA_CONFIG_PATH: playback appends raw samples to `played`, capture
// reads them from `recorded`.
inline std::string FilePluginConfig(const std::filesystem::path& played,
                                    const std::filesystem::path& recorded) {
  return "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"| cat >> " +
         played.string() + "\"\n  infile \"" + recorded.string() + "\"\n  format raw\n}\n";
}

}  // namespace kal::e2e
