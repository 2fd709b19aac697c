#pragma once
// The contest recording's files: each time the capture device is opened a take begins, named
// by its start (UTC, "YYYYMMDD-HHMMSS"); a take is cut into parts of a fixed number of frames,
// "TAKE-NNN.flac", so that a frame of a take is found in its part without reading the others.
// Mono 16-bit samples at kRecordingRate.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace kal::platform {

inline constexpr int kRecordingRate = 16000;
inline constexpr int64_t kHourFrames = int64_t{3600} * kRecordingRate;

std::string TakeName(std::time_t utcSeconds);
std::string PartFileName(const std::string& take, int64_t part);
// Whether the name is a part's; then its take and number.
bool ParsePartFileName(const std::string& name, std::string& take, int64_t& part);

struct RecordingFile {
  std::string name;  // in the directory
  uint64_t bytes = 0;
};
// The parts in the directory, oldest first (by name, which sorts by the take's start).
std::vector<RecordingFile> RecordingFiles(const std::string& directory);
// Bytes free for an ordinary user on the directory's file system; -1 when unknown.
int64_t FreeBytes(const std::string& directory);

// The frames first..last-1 of a take, from its parts; what the parts no longer or not yet hold
// is left out. False with why in `problem` when the sound libraries are missing.
bool ReadTake(const std::string& directory, const std::string& take, int64_t partFrames,
              int64_t first, int64_t last, std::vector<int16_t>& samples, std::string& problem);

enum class SoundFormat { Flac, Wav };
// Writes the samples as a new file (its old contents replaced); false with why.
bool WriteSamples(const std::string& path, const std::vector<int16_t>& samples, SoundFormat format,
                  std::string& problem);

// Appends the bytes to the file, made when missing (never through a link); false when it
// cannot be written. The index of contacts is written this way, one line a contact.
bool AppendToFile(const std::string& path, std::string_view bytes);

}  // namespace kal::platform
