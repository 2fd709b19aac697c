#pragma once
// Sound for the voice keyer: a player and a recorder on a thread of their own. The thread
// never touches the screen; the main flow starts and stops jobs and reads a report of what
// the thread is doing. Nothing here ever waits for the sound device.
#include <cstdint>
#include <memory>
#include <string>

namespace kal::platform {

enum class AudioActivity : uint8_t { Idle, Playing, Recording };

// A snapshot of the sound thread, taken at once.
struct AudioReport {
  AudioActivity activity = AudioActivity::Idle;
  uint64_t jobsFinished = 0;  // how many jobs have ended, however they ended
  std::string error;          // why the last job failed; empty when it did not
  int64_t framesDone = 0;     // frames played or recorded by the current or last job
  int rate = 0;               // its sample rate
};

class AudioPort {
 public:
  virtual ~AudioPort() = default;
  // Jobs are numbered from 1 in the order they are started and end in that order: job n has
  // ended (played out, stopped, replaced or failed) once jobsFinished reaches n.
  // Starts playing a sound file after leadMs of silence (the transmitter's lead time),
  // stopping what runs; returns at once with the job's number.
  virtual uint64_t Play(const std::string& file, int leadMs) = 0;
  // Starts recording from the capture device, for at most maxSeconds; returns at once.
  virtual uint64_t Record(int maxSeconds) = 0;
  // Stops the job that runs; returns at once (the thread stops within a few milliseconds).
  virtual void Stop() = 0;
  virtual AudioReport Report() = 0;
  // Whether a sound file holds something to send: false for an empty or unreadable file and
  // for one without samples or with only silent (zero) ones. Reads the file; returns soon.
  virtual bool HasSound(const std::string& file) = 0;
  // Waits at most timeoutMs for job n to end; whether it has.
  virtual bool WaitUntilFinished(uint64_t job, int timeoutMs) = 0;
  // The last finished recording as the bytes of a WAV file (empty when none); taking it
  // empties it.
  virtual std::string TakeRecording() = 0;
};

struct AudioDevices {
  std::string playback = "default";
  std::string capture = "default";
};

// The sound cards through ALSA, the files through libsndfile.
std::unique_ptr<AudioPort> MakeAlsaAudio(const AudioDevices& devices);

}  // namespace kal::platform
