#pragma once
// The contest recording: the capture device recorded for the whole run on a thread of its own
// into FLAC parts (see recording_files.h). Nothing here waits for the device or the disk on
// the caller's side: the main flow only reads a report. A device that fails or is missing is
// tried again every few seconds, each time as a new take; the recordings are kept within a
// limit (and off a nearly full disk) by removing the oldest part first.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound/recording_files.h"

namespace kal::platform {

struct RecorderSettings {
  std::string device = "default";
  std::string directory;                       // where the parts go; made when missing
  int64_t limitBytes = int64_t{4000} << 20;    // all parts together
  int64_t keepFreeBytes = int64_t{200} << 20;  // left free on the disk for the log
  int64_t partFrames = kHourFrames;
};

// Each part is synced to the disk at least this often, so that a power cut loses at most
// about this much; a crash of the program alone loses only what the encoder holds (a part of
// a second).
inline constexpr int kRecordingSyncSeconds = 2;
// A capture device that failed is tried again this often.
inline constexpr int kRecordingRetrySeconds = 2;

struct RecorderReport {
  std::string take;      // the take being recorded; empty while none is
  int64_t frames = 0;    // frames of that take written so far
  uint64_t notices = 0;  // how many notices were given so far
  std::string notice;    // the last one, for the notice line
};

class ContestRecorder {
 public:
  virtual ~ContestRecorder() = default;
  virtual RecorderReport Report() = 0;
};

// Starts recording at once; the thread ends, closing its part, with the object.
std::unique_ptr<ContestRecorder> StartAlsaRecorder(const RecorderSettings& settings);

}  // namespace kal::platform
