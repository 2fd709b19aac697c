/*
 * Names the parts of a recording, finds them again on disk, and reads or writes 16-bit mono
 * samples through the sound library. A take is a UTC time stamp and its parts are numbered from 0,
 * so PartFileName and ParsePartFileName must stay in step: RecordingFiles lists only names the
 * parser accepts. ReadTake turns a range of frames into part numbers and offsets within them, and
 * ReadPart appends what each file holds. No state is kept between calls; failures come back as
 * return values, with a text in problem where there is one.
 */
#include "platform/sound/recording_files.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/sound/sound_library.h"

namespace kal::platform {
namespace {

constexpr size_t kTakeLength = 15;  // YYYYMMDD-HHMMSS
constexpr std::string_view kPartSuffix = ".flac";

// Closes the handle on each way out of a function; a null handle from a failed open is left alone.
struct SoundFile {
  const SoundLibrary* api;
  SNDFILE* handle;
  ~SoundFile() {
    if (handle != nullptr) api->sf_close(handle);
  }
};

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Appends frames [from, to) of one part; stops early where the part ends.
void ReadPart(const SoundLibrary& api, const std::string& path, int64_t from, int64_t to,
              std::vector<int16_t>& samples) {
  // libsndfile wants the format field zero when it opens a file for reading.
  SF_INFO info{};
  SoundFile file{&api, api.sf_open(path.c_str(), SFM_READ, &info)};
  // One sample per frame is assumed from here on: the buffer holds 4096 frames only when there is
  // a single channel.
  if (file.handle == nullptr || info.channels != 1) return;
  if (from > 0 && api.sf_seek(file.handle, from, SEEK_SET) != from) return;
  std::vector<int16_t> buffer(4096);
  for (int64_t at = from; at < to;) {
    const auto want = static_cast<sf_count_t>(std::min<int64_t>(to - at, 4096));
    const sf_count_t got = api.sf_readf_short(file.handle, buffer.data(), want);
    if (got <= 0) return;
    samples.insert(samples.end(), buffer.begin(), buffer.begin() + got);
    at += got;
  }
}

}  // namespace

std::string TakeName(std::time_t utcSeconds) {
  std::tm parts{};
  gmtime_r(&utcSeconds, &parts);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", parts.tm_year + 1900,
                parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

std::string PartFileName(const std::string& take, int64_t part) {
  char number[24];
  // The width is a minimum: part 7 gives -007 and part 1234 gives -1234, so the parser takes
  // numbers of varying length.
  std::snprintf(number, sizeof number, "-%03lld", static_cast<long long>(part));
  return take + number + std::string(kPartSuffix);
}

bool ParsePartFileName(const std::string& name, std::string& take, int64_t& part) {
  std::string_view text = name;
  if (!text.ends_with(kPartSuffix)) return false;
  text.remove_suffix(kPartSuffix.size());
  // The length check comes first, as it makes the indexing valid: 15 characters of take, a dash
  // and at least one digit.
  if (text.size() < kTakeLength + 2 || text[8] != '-' || text[kTakeLength] != '-') return false;
  const std::string_view number = text.substr(kTakeLength + 1);
  if (!AllDigits(text.substr(0, 8)) || !AllDigits(text.substr(9, 6)) || !AllDigits(number) ||
      number.size() > 9)
    return false;
  take = std::string(text.substr(0, kTakeLength));
  part = std::stoll(std::string(number));
  return true;
}

std::vector<RecordingFile> RecordingFiles(const std::string& directory) {
  std::vector<RecordingFile> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    std::string take;
    int64_t part = 0;
    const std::string name = entry.path().filename().string();
    if (!ParsePartFileName(name, take, part) || !entry.is_regular_file(error)) continue;
    const auto bytes = entry.file_size(error);
    // A file whose size cannot be read is still listed, counting as 0 bytes.
    files.push_back({name, error ? 0 : static_cast<uint64_t>(bytes)});
  }
  // KeepWithinLimit removes from the front. The time stamp leads the name and parts are padded to
  // three digits, so up to part 999 text order is time order.
  std::sort(files.begin(), files.end(),
            [](const RecordingFile& a, const RecordingFile& b) { return a.name < b.name; });
  return files;
}

int64_t FreeBytes(const std::string& directory) {
  struct statvfs info {};
  // A result of -1 means unknown, and KeepWithinLimit then leaves the disk out of its decision.
  if (statvfs(directory.c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

// Reads frames [first, last) of a take; partFrames must be the value it was recorded with. True
// does not mean the range was filled: a missing part just leaves samples shorter, even empty.
bool ReadTake(const std::string& directory, const std::string& take, int64_t partFrames,
              int64_t first, int64_t last, std::vector<int16_t>& samples, std::string& problem) {
  samples.clear();
  const SoundLibrary* api = LoadSoundLibrary(problem);
  if (api == nullptr) return false;
  first = std::max<int64_t>(first, 0);
  for (int64_t at = first; at < last;) {
    // With partFrames 1000, frames 1500 to 2300 are read as 500 to 1000 of part 1, then 0 to 300
    // of part 2.
    const int64_t part = at / partFrames;
    const int64_t partEnd = std::min(last, (part + 1) * partFrames);
    const size_t before = samples.size();
    const std::string path = directory + "/" + PartFileName(take, part);
    ReadPart(*api, path, at - part * partFrames, partEnd - part * partFrames, samples);
    // A part cut short (its take ended, or it is still being written) ends the take there.
    if (samples.size() - before < static_cast<size_t>(partEnd - at)) break;
    at = partEnd;
  }
  return true;
}

bool WriteSamples(const std::string& path, const std::vector<int16_t>& samples, SoundFormat format,
                  std::string& problem) {
  const SoundLibrary* api = LoadSoundLibrary(problem);
  if (api == nullptr) return false;
  SF_INFO info{};
  info.samplerate = kRecordingRate;
  info.channels = 1;
  info.format = (format == SoundFormat::Flac ? SF_FORMAT_FLAC : SF_FORMAT_WAV) | SF_FORMAT_PCM_16;
  SoundFile file{api, api->sf_open(path.c_str(), SFM_WRITE, &info)};
  if (file.handle == nullptr) {
    problem = "CANNOT WRITE " + path;
    return false;
  }
  const auto count = static_cast<sf_count_t>(samples.size());
  if (api->sf_writef_short(file.handle, samples.data(), count) != count) {
    problem = "CANNOT WRITE " + path;
    return false;
  }
  return true;
}

// Creates the file when missing, but refuses a path whose last component is a symbolic link. After
// a failure some of the bytes may already be in the file.
bool AppendToFile(const std::string& path, std::string_view bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool whole = true;
  for (size_t done = 0; done < bytes.size() && whole;) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // A signal before anything was written is no failure; a short write goes round again for the
    // rest.
    if (n < 0 && errno == EINTR) continue;
    whole = n > 0;
    if (whole) done += static_cast<size_t>(n);
  }
  // close stands first so that the descriptor is released even when a write failed.
  return close(fd) == 0 && whole;
}

}  // namespace kal::platform
