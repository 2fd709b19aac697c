// The recording thread on ALSA and libsndfile. The device is opened without blocking and
// every wait is bounded, so that the thread always sees the end of the run within a few
// milliseconds. Capture is kept to real time by the thread itself, so that a device that gives
// samples faster than real time (a file or null device) still records at the rate of a clock.
#include "platform/sound/contest_recorder.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/common/mailbox.h"
#include "platform/sound/sound_library.h"

namespace kal::platform {
namespace {

constexpr unsigned kDeviceLatencyMicros = 200000;
constexpr int kWaitStepMs = 10;
constexpr int64_t kChunkFrames = kRecordingRate / 50;
constexpr int64_t kLimitCheckFrames = int64_t{10} * kRecordingRate;
// At this share of the limit (per cent) the notice line says the oldest will go.
constexpr int64_t kNearLimitPercent = 90;

int64_t NowMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

struct Pcm {
  const SoundLibrary* api;
  snd_pcm_t* handle = nullptr;
  ~Pcm() {
    if (handle != nullptr) api->snd_pcm_close(handle);
  }
};

struct Part {
  const SoundLibrary* api;
  SNDFILE* handle = nullptr;
  std::string name;
  void Close() {
    if (handle != nullptr) api->sf_close(handle);
    handle = nullptr;
    name.clear();
  }
  ~Part() { Close(); }
};

class AlsaRecorder final : public ContestRecorder {
 public:
  explicit AlsaRecorder(RecorderSettings settings) : settings_(std::move(settings)) {
    thread_ = std::thread([this] {
      Run();
      mailbox_.Finish();
    });
  }
  ~AlsaRecorder() override {
    mailbox_.Stop();
    thread_.join();
  }

  RecorderReport Report() override {
    return mailbox_.Look([this] { return report_; });
  }

 private:
  void Notice(const std::string& text) {
    mailbox_.Tell([&] {
      report_.notice = text;
      ++report_.notices;
      return true;
    });
  }

  void SetTake(const std::string& take, int64_t frames) {
    mailbox_.Tell([&] {
      report_.take = take;
      report_.frames = frames;
      return false;
    });
  }

  bool Quitting() const { return mailbox_.Stopping(); }

  // Rests for ms unless the run ends first; whether it goes on.
  bool Rest(int ms) {
    return mailbox_.Await([] { return false; },
                          Mailbox::Clock::now() + std::chrono::milliseconds(ms));
  }

  void Run() {
    std::string problem;
    api_ = LoadSoundLibrary(problem);
    if (api_ == nullptr) {
      Notice("RECORDING: " + problem);
      return;
    }
    std::error_code error;
    std::filesystem::create_directories(settings_.directory, error);
    if (!std::filesystem::is_directory(settings_.directory, error)) {
      Notice("RECORDING: CANNOT MAKE " + settings_.directory);
      return;
    }
    std::string lastFailure;
    while (!Quitting()) {
      const std::string failure = RecordTake(!lastFailure.empty());
      SetTake({}, 0);
      if (Quitting()) break;
      if (failure != lastFailure) Notice("RECORDING: " + failure);
      lastFailure = failure;
      if (!Rest(kRecordingRetrySeconds * 1000)) break;
    }
  }

  std::string OpenDevice(Pcm& pcm) {
    const std::string& device = settings_.device;
    if (api_->snd_pcm_open(&pcm.handle, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) <
        0) {
      pcm.handle = nullptr;
      return "NO CAPTURE DEVICE " + device;
    }
    if (api_->snd_pcm_set_params(pcm.handle, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                                 kRecordingRate, 1, kDeviceLatencyMicros) < 0)
      return "CAPTURE DEVICE " + device + " FAILED";
    return {};
  }

  // Records one take until the device fails or the run ends; why it ended, empty at the end.
  std::string RecordTake(bool afterFailure) {
    Pcm pcm{api_, nullptr};
    std::string error = OpenDevice(pcm);
    if (!error.empty()) return error;
    if (afterFailure) Notice("RECORDING AGAIN FROM " + settings_.device);
    const std::string take = TakeName(std::time(nullptr));
    Part part{api_, nullptr, {}};
    std::vector<int16_t> buffer(static_cast<size_t>(kChunkFrames));
    int64_t frames = 0, synced = 0, checked = -kLimitCheckFrames;
    const int64_t start = NowMicros();
    SetTake(take, 0);
    api_->snd_pcm_start(pcm.handle);
    while (!Quitting()) {
      if (frames * 1000000 / kRecordingRate > NowMicros() - start) {
        Rest(kWaitStepMs);
        continue;
      }
      snd_pcm_sframes_t n = api_->snd_pcm_readi(pcm.handle, buffer.data(), buffer.size());
      if (n == -EAGAIN) {
        api_->snd_pcm_wait(pcm.handle, kWaitStepMs);
        continue;
      }
      if (n < 0 && api_->snd_pcm_recover(pcm.handle, static_cast<int>(n), 1) < 0)
        return "CAPTURE DEVICE " + settings_.device + " FAILED";
      if (n <= 0) continue;
      error = WriteFrames(part, take, frames, buffer.data(), n);
      if (!error.empty()) return error;
      frames += n;
      SetTake(take, frames);
      if (frames - synced >= int64_t{kRecordingSyncSeconds} * kRecordingRate) {
        api_->sf_write_sync(part.handle);
        synced = frames;
      }
      if (frames - checked >= kLimitCheckFrames) {
        checked = frames;
        error = KeepWithinLimit(part.name);
        if (!error.empty()) return error;
      }
    }
    api_->snd_pcm_drop(pcm.handle);
    return {};
  }

  // Writes frames from the take's frame `at` on, opening the next part where one ends.
  std::string WriteFrames(Part& part, const std::string& take, int64_t at, const int16_t* samples,
                          int64_t count) {
    while (count > 0) {
      const int64_t number = at / settings_.partFrames;
      const std::string name = PartFileName(take, number);
      if (part.name != name) {
        part.Close();
        SF_INFO info{};
        info.samplerate = kRecordingRate;
        info.channels = 1;
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        const std::string path = settings_.directory + "/" + name;
        part.handle = api_->sf_open(path.c_str(), SFM_WRITE, &info);
        if (part.handle == nullptr) return "CANNOT WRITE " + path;
        part.name = name;
      }
      const int64_t room = (number + 1) * settings_.partFrames - at;
      const int64_t take_ = std::min(room, count);
      if (api_->sf_writef_short(part.handle, samples, take_) != take_)
        return "CANNOT WRITE " + settings_.directory + "/" + name;
      samples += take_;
      at += take_;
      count -= take_;
    }
    return {};
  }

  // Removes the oldest parts (never the one being written) while the recordings are over the
  // limit or the disk is nearly full; tells when they come near. An error when the disk is
  // full with nothing left to remove: the take stops, to be tried again.
  std::string KeepWithinLimit(const std::string& current) {
    std::vector<RecordingFile> files = RecordingFiles(settings_.directory);
    int64_t total = 0;
    for (const RecordingFile& file : files) total += static_cast<int64_t>(file.bytes);
    int64_t free = FreeBytes(settings_.directory);
    const auto diskShort = [&] { return free >= 0 && free < settings_.keepFreeBytes; };
    const bool near = total * 100 >= settings_.limitBytes * kNearLimitPercent ||
                      (free >= 0 && free < 2 * settings_.keepFreeBytes);
    if (near && !toldNear_) Notice("RECORDINGS NEAR THEIR LIMIT: THE OLDEST GO FIRST");
    toldNear_ = near;
    for (const RecordingFile& file : files) {
      if (total <= settings_.limitBytes && !diskShort()) break;
      if (file.name == current) continue;
      std::error_code error;
      if (!std::filesystem::remove(settings_.directory + "/" + file.name, error)) continue;
      total -= static_cast<int64_t>(file.bytes);
      if (free >= 0) free += static_cast<int64_t>(file.bytes);
      Notice("RECORDING: OLDEST " + file.name + " REMOVED");
    }
    return diskShort() ? "DISK FULL, NOT RECORDING" : std::string();
  }

  RecorderSettings settings_;
  const SoundLibrary* api_ = nullptr;
  bool toldNear_ = false;
  Mailbox mailbox_;
  RecorderReport report_;  // shared: touched only through the mailbox
  std::thread thread_;
};

}  // namespace

std::unique_ptr<ContestRecorder> StartAlsaRecorder(const RecorderSettings& settings) {
  return std::make_unique<AlsaRecorder>(settings);
}

}  // namespace kal::platform
