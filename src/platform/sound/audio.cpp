// The voice keyer's sound thread on ALSA and libsndfile. The device is opened without
// blocking and every wait on it is bounded, so a missing, busy or silent device ends the job
// with an error in the report instead of holding anything up. Playback and capture are kept
// to real time by the thread itself, so a device that takes samples faster than it plays
// them (a file or null device) still gives a message its own length.
#include "platform/sound/audio.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/common/mailbox.h"

namespace kal::platform {
namespace {

constexpr int kRecordRate = 16000;       // voice on SSB needs no more
constexpr int64_t kLeadMicros = 200000;  // how far ahead of the air the thread may write
constexpr unsigned kDeviceLatencyMicros = 200000;
constexpr int kWaitStepMs = 10;
constexpr int64_t kDrainLimitMicros = 2000000;

// ALSA and libsndfile, with the codecs libsndfile brings, are loaded by the sound thread
// for the first message played or recorded: a run that plays none never loads them.
constexpr const char* kAlsaLibrary = "libasound.so.2";
constexpr const char* kSndfileLibrary = "libsndfile.so.1";

struct SoundApi {
  decltype(&::snd_lib_error_set_handler) snd_lib_error_set_handler;
  decltype(&::snd_pcm_open) snd_pcm_open;
  decltype(&::snd_pcm_set_params) snd_pcm_set_params;
  decltype(&::snd_pcm_close) snd_pcm_close;
  decltype(&::snd_pcm_drop) snd_pcm_drop;
  decltype(&::snd_pcm_writei) snd_pcm_writei;
  decltype(&::snd_pcm_wait) snd_pcm_wait;
  decltype(&::snd_pcm_recover) snd_pcm_recover;
  decltype(&::snd_pcm_drain) snd_pcm_drain;
  decltype(&::snd_pcm_state) snd_pcm_state;
  decltype(&::snd_pcm_start) snd_pcm_start;
  decltype(&::snd_pcm_readi) snd_pcm_readi;
  decltype(&::sf_open) sf_open;
  decltype(&::sf_open_virtual) sf_open_virtual;
  decltype(&::sf_close) sf_close;
  decltype(&::sf_readf_short) sf_readf_short;
  decltype(&::sf_writef_short) sf_writef_short;
};

// Filled once by LoadSound, only read after.
SoundApi& ApiTable() {
  static SoundApi api;
  return api;
}

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Loads both libraries once; empty when they work, else why not.
const std::string& LoadSound() {
  static std::once_flag once;
  static std::string problem;
  std::call_once(once, [] {
    void* alsa = dlopen(kAlsaLibrary, RTLD_NOW | RTLD_LOCAL);
    void* sndfile = alsa != nullptr ? dlopen(kSndfileLibrary, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (sndfile == nullptr) {
      problem = std::string("CANNOT LOAD ") + (alsa == nullptr ? kAlsaLibrary : kSndfileLibrary);
      return;
    }
    SoundApi& a = ApiTable();
    const bool bound = Bind(alsa, "snd_lib_error_set_handler", a.snd_lib_error_set_handler) &&
                       Bind(alsa, "snd_pcm_open", a.snd_pcm_open) &&
                       Bind(alsa, "snd_pcm_set_params", a.snd_pcm_set_params) &&
                       Bind(alsa, "snd_pcm_close", a.snd_pcm_close) &&
                       Bind(alsa, "snd_pcm_drop", a.snd_pcm_drop) &&
                       Bind(alsa, "snd_pcm_writei", a.snd_pcm_writei) &&
                       Bind(alsa, "snd_pcm_wait", a.snd_pcm_wait) &&
                       Bind(alsa, "snd_pcm_recover", a.snd_pcm_recover) &&
                       Bind(alsa, "snd_pcm_drain", a.snd_pcm_drain) &&
                       Bind(alsa, "snd_pcm_state", a.snd_pcm_state) &&
                       Bind(alsa, "snd_pcm_start", a.snd_pcm_start) &&
                       Bind(alsa, "snd_pcm_readi", a.snd_pcm_readi) &&
                       Bind(sndfile, "sf_open", a.sf_open) &&
                       Bind(sndfile, "sf_open_virtual", a.sf_open_virtual) &&
                       Bind(sndfile, "sf_close", a.sf_close) &&
                       Bind(sndfile, "sf_readf_short", a.sf_readf_short) &&
                       Bind(sndfile, "sf_writef_short", a.sf_writef_short);
    if (!bound) problem = "SOUND LIBRARIES TOO OLD";
  });
  return problem;
}

const SoundApi& Api() {
  return ApiTable();
}

// ALSA reports errors on stderr, which would land on the curses screen.
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaOnce() {
  static std::once_flag once;
  std::call_once(once, [] { Api().snd_lib_error_set_handler(QuietAlsa); });
}

int64_t NowMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Closes a device on every way out.
struct Pcm {
  snd_pcm_t* handle = nullptr;
  ~Pcm() {
    if (handle != nullptr) Api().snd_pcm_close(handle);
  }
};

struct SoundFile {
  SNDFILE* handle = nullptr;
  ~SoundFile() {
    if (handle != nullptr) Api().sf_close(handle);
  }
};

// Reads until the first sample that is not zero, at most kMaxSoundCheckFrames.
constexpr sf_count_t kMaxSoundCheckFrames = sf_count_t{48000} * 600;

bool FileHasSound(const std::string& file) {
  // Without the libraries the message is played all the same, and its job tells why not.
  if (!LoadSound().empty()) return true;
  SF_INFO info{};
  SoundFile sound{Api().sf_open(file.c_str(), SFM_READ, &info)};
  if (sound.handle == nullptr || info.channels < 1 || info.samplerate < 1) return false;
  std::vector<int16_t> buffer(static_cast<size_t>(4096 * info.channels));
  for (sf_count_t frames = 0; frames < kMaxSoundCheckFrames;) {
    sf_count_t got = Api().sf_readf_short(sound.handle, buffer.data(), 4096);
    if (got <= 0) return false;
    auto end = buffer.begin() + static_cast<std::ptrdiff_t>(got * info.channels);
    if (std::any_of(buffer.begin(), end, [](int16_t sample) { return sample != 0; })) return true;
    frames += got;
  }
  return true;  // longer than any message: taken as sound
}

// A WAV file built in memory through libsndfile's virtual input and output.
struct MemoryFile {
  std::string bytes;
  sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? MemoryLength(user) : 0;
  m->position = std::max<sf_count_t>(0, base + offset);
  return m->position;
}
sf_count_t MemoryRead(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t available = std::max<sf_count_t>(0, MemoryLength(user) - m->position);
  sf_count_t n = std::min(count, available);
  std::memcpy(ptr, m->bytes.data() + m->position, static_cast<size_t>(n));
  m->position += n;
  return n;
}
sf_count_t MemoryWrite(const void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  auto end = static_cast<size_t>(m->position + count);
  if (m->bytes.size() < end) m->bytes.resize(end);
  std::memcpy(m->bytes.data() + m->position, ptr, static_cast<size_t>(count));
  m->position += count;
  return count;
}
sf_count_t MemoryTell(void* user) {
  return static_cast<MemoryFile*>(user)->position;
}

// Mono 16-bit samples as a WAV file; empty when libsndfile refuses.
std::string EncodeWav(const std::vector<int16_t>& samples, int rate) {
  SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  MemoryFile memory;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SoundFile out{Api().sf_open_virtual(&io, SFM_WRITE, &info, &memory)};
  if (out.handle == nullptr) return {};
  auto count = static_cast<sf_count_t>(samples.size());
  if (Api().sf_writef_short(out.handle, samples.data(), count) != count) return {};
  Api().sf_close(out.handle);
  out.handle = nullptr;
  return memory.bytes;
}

// Short, for the notice line: its words in capitals, the device name as typed (ALSA's names
// are case-sensitive); a capture device is named as one, so that a recording's failure never
// reads as the playback's.
std::string DeviceKind(snd_pcm_stream_t stream) {
  return stream == SND_PCM_STREAM_CAPTURE ? "CAPTURE DEVICE " : "SOUND DEVICE ";
}

std::string DeviceError(const std::string& device, snd_pcm_stream_t stream) {
  return DeviceKind(stream) + device + " FAILED";
}

// Opens a device without blocking and sets it to 16-bit samples; an error text or empty.
std::string OpenDevice(Pcm& pcm, const std::string& device, snd_pcm_stream_t stream, int channels,
                       int rate) {
  SilenceAlsaOnce();
  int rc = Api().snd_pcm_open(&pcm.handle, device.c_str(), stream, SND_PCM_NONBLOCK);
  if (rc < 0) {
    pcm.handle = nullptr;
    return "NO " + DeviceKind(stream) + device;
  }
  rc = Api().snd_pcm_set_params(pcm.handle, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED,
                                static_cast<unsigned>(channels), static_cast<unsigned>(rate), 1,
                                kDeviceLatencyMicros);
  return rc < 0 ? DeviceError(device, stream) : std::string();
}

class AlsaAudio final : public AudioPort {
 public:
  // The thread starts with the first job.
  explicit AlsaAudio(AudioDevices devices) : devices_(std::move(devices)) {}
  ~AlsaAudio() override {
    stop_ = true;
    mail_.Stop();
    if (thread_.joinable()) thread_.join();
  }

  uint64_t Play(const std::string& file, int leadMs) override {
    return Start(Job{JobKind::Play, file, 0, leadMs});
  }
  bool HasSound(const std::string& file) override { return FileHasSound(file); }
  uint64_t Record(int maxSeconds) override {
    return Start(Job{JobKind::Record, {}, maxSeconds, 0});
  }

  void Stop() override {
    mail_.Ask([this] {
      stop_ = true;
      if (!pending_) return;
      // A job that had not begun ends here, and who waits for it is woken.
      pending_.reset();
      if (!running_) report_.activity = AudioActivity::Idle;
      ++report_.jobsFinished;
    });
  }

  AudioReport Report() override {
    return mail_.Look([this] { return report_; });
  }

  bool WaitUntilFinished(uint64_t job, int timeoutMs) override {
    return mail_.WaitFor([&] { return report_.jobsFinished >= job; },
                         std::chrono::milliseconds(timeoutMs));
  }

  std::string TakeRecording() override {
    return mail_.Take([this] { return std::exchange(recording_, {}); });
  }

 private:
  enum class JobKind { Play, Record };
  struct Job {
    JobKind kind;
    std::string file;
    int maxSeconds;
    int leadMs;
  };

  // The report shows the new job at once, so that no one reads the old state as its end.
  uint64_t Start(Job job) {
    return mail_.Ask([&] {
      stop_ = true;
      if (pending_) ++report_.jobsFinished;  // a job replaced before it began
      report_.activity =
          job.kind == JobKind::Play ? AudioActivity::Playing : AudioActivity::Recording;
      report_.error.clear();
      report_.framesDone = 0;
      pending_ = std::move(job);
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
      return ++jobsStarted_;
    });
  }

  void Run() {
    while (mail_.Await([this] { return pending_.has_value(); })) {
      const Job job = mail_.Take([this] {
        Job taken = std::move(*pending_);
        pending_.reset();
        stop_ = false;
        running_ = true;
        return taken;
      });
      std::string error = LoadSound();
      if (error.empty()) {
        error =
            job.kind == JobKind::Play ? PlayFile(job.file, job.leadMs) : Capture(job.maxSeconds);
      }
      Finish(error);
    }
    mail_.Finish();
  }

  void Finish(const std::string& error) {
    mail_.Tell([&] {
      running_ = false;
      report_.error = error;
      ++report_.jobsFinished;
      if (!pending_) report_.activity = AudioActivity::Idle;
      return true;
    });
  }

  void SetProgress(int64_t frames, int rate) {
    mail_.Tell([&] {
      report_.framesDone = frames;
      report_.rate = rate;
      return false;  // the keyer looks at the progress when it draws
    });
  }

  // Waits a step while the thread is more than the lead ahead of real time; false when not.
  bool WaitWhileAhead(int64_t frames, int rate, int64_t startMicros, int64_t leadMicros) {
    int64_t ahead = frames * 1000000 / rate - (NowMicros() - startMicros);
    if (ahead <= leadMicros) return false;
    SleepMs(kWaitStepMs);
    return true;
  }

  std::string PlayFile(const std::string& file, int leadMs) {
    SF_INFO info{};
    SoundFile sound{Api().sf_open(file.c_str(), SFM_READ, &info)};
    if (sound.handle == nullptr || info.channels < 1 || info.samplerate < 1) {
      return "CANNOT READ " + file;
    }
    Pcm pcm;
    std::string error =
        OpenDevice(pcm, devices_.playback, SND_PCM_STREAM_PLAYBACK, info.channels, info.samplerate);
    if (!error.empty()) return error;
    error = Stream(pcm, sound, info, leadMs);
    if (!error.empty() || stop_) {
      Api().snd_pcm_drop(pcm.handle);
      return error;
    }
    return Drain(pcm);
  }

  // Writes leadMs of silence and then the file's samples to the device until they run out or
  // the job is stopped.
  std::string Stream(Pcm& pcm, SoundFile& sound, const SF_INFO& info, int leadMs) {
    const int rate = info.samplerate;
    const auto chunkFrames = static_cast<sf_count_t>(std::max(rate / 50, 1));
    std::vector<int16_t> buffer(static_cast<size_t>(chunkFrames * info.channels));
    sf_count_t have = 0, offset = 0;
    sf_count_t silence = static_cast<sf_count_t>(std::max(leadMs, 0)) * rate / 1000;
    int64_t written = 0;
    const int64_t start = NowMicros();
    SetProgress(0, rate);
    while (!stop_) {
      if (offset == have && silence > 0) {
        have = std::min(silence, chunkFrames);
        std::fill(buffer.begin(), buffer.end(), int16_t{0});
        silence -= have;
        offset = 0;
      } else if (offset == have) {
        have = Api().sf_readf_short(sound.handle, buffer.data(), chunkFrames);
        offset = 0;
        if (have <= 0) break;
      }
      if (WaitWhileAhead(written, rate, start, kLeadMicros)) continue;
      snd_pcm_sframes_t n = Api().snd_pcm_writei(pcm.handle, buffer.data() + offset * info.channels,
                                                 static_cast<size_t>(have - offset));
      if (n == -EAGAIN) {
        Api().snd_pcm_wait(pcm.handle, kWaitStepMs);
        continue;
      }
      if (n < 0 && Api().snd_pcm_recover(pcm.handle, static_cast<int>(n), 1) < 0) {
        return DeviceError(devices_.playback, SND_PCM_STREAM_PLAYBACK);
      }
      if (n < 0) continue;
      offset += n;
      written += n;
      SetProgress(written, rate);
    }
    // The device may take the samples at once: the message still lasts its own time.
    while (!stop_ && WaitWhileAhead(written, rate, start, 0)) {
    }
    return {};
  }

  // Lets the device play out what it holds, without blocking and for a bounded time.
  std::string Drain(Pcm& pcm) {
    int rc = Api().snd_pcm_drain(pcm.handle);
    const int64_t limit = NowMicros() + kDrainLimitMicros;
    while (rc == -EAGAIN && Api().snd_pcm_state(pcm.handle) == SND_PCM_STATE_DRAINING) {
      if (stop_ || NowMicros() > limit) {
        Api().snd_pcm_drop(pcm.handle);
        return {};
      }
      SleepMs(kWaitStepMs);
    }
    return {};
  }

  std::string Capture(int maxSeconds) {
    Pcm pcm;
    std::string error = OpenDevice(pcm, devices_.capture, SND_PCM_STREAM_CAPTURE, 1, kRecordRate);
    if (!error.empty()) return error;
    const int64_t maxFrames = static_cast<int64_t>(maxSeconds) * kRecordRate;
    std::vector<int16_t> samples;
    std::vector<int16_t> buffer(kRecordRate / 50);
    const int64_t start = NowMicros();
    SetProgress(0, kRecordRate);
    Api().snd_pcm_start(pcm.handle);
    while (!stop_ && static_cast<int64_t>(samples.size()) < maxFrames) {
      if (WaitWhileAhead(static_cast<int64_t>(samples.size()), kRecordRate, start, 0)) continue;
      snd_pcm_sframes_t n = Api().snd_pcm_readi(pcm.handle, buffer.data(), buffer.size());
      if (n == -EAGAIN) {
        Api().snd_pcm_wait(pcm.handle, kWaitStepMs);
        continue;
      }
      if (n < 0 && Api().snd_pcm_recover(pcm.handle, static_cast<int>(n), 1) < 0) {
        return DeviceError(devices_.capture, SND_PCM_STREAM_CAPTURE);
      }
      if (n < 0) continue;
      size_t take =
          std::min<size_t>(static_cast<size_t>(n), static_cast<size_t>(maxFrames) - samples.size());
      samples.insert(samples.end(), buffer.begin(), buffer.begin() + static_cast<long>(take));
      SetProgress(static_cast<int64_t>(samples.size()), kRecordRate);
    }
    Api().snd_pcm_drop(pcm.handle);
    std::string wav = samples.empty() ? std::string() : EncodeWav(samples, kRecordRate);
    mail_.Tell([&] {
      recording_ = std::move(wav);
      return false;  // told with the job's end
    });
    return {};
  }

  AudioDevices devices_;
  Mailbox mail_;  // guards what follows but stop_
  // Requests in: the job to start next, and how many were started.
  std::optional<Job> pending_;
  uint64_t jobsStarted_ = 0;
  // Set with the requests, read by the thread between two blocks of samples without the lock:
  // the job that runs is to end.
  std::atomic<bool> stop_{false};
  // Results out.
  bool running_ = false;
  AudioReport report_;
  std::string recording_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioPort> MakeAlsaAudio(const AudioDevices& devices) {
  return std::make_unique<AlsaAudio>(devices);
}

}  // namespace kal::platform
