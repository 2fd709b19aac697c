// The voice keyer's keys on the full log, with the sound thread really playing: a message
// key (the file found, the transmitter switched, the job handed to the thread) and the call
// character that stops a message as it goes into the field. The sound goes to ALSA's null
// device, which takes samples as a card would, paced by the sound thread.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "control/app.h"
#include "fixture.h"
#include "platform/sound/audio.h"
#include "platform/terminal/keys.h"
#include "session.h"

namespace kal::bench {
namespace {

constexpr double kNanosPerSecond = 1e9;
const platform::KeyCode kF1 = platform::ExtendedKey(platform::scan::kF1);

// The keyer's own scratch directory, removed again when the benchmarks end.
struct KeyerScratch {
  std::filesystem::path dir = MakeScratchDir("bench-keyer");
  ~KeyerScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

const std::filesystem::path& KeyerScratchDir() {
  static const KeyerScratch scratch;
  return scratch.dir;
}

// A minute of CQ, so that no message ends by itself while it is measured, after seconds of
// silence (a message file that starts late).
void WriteCq(const std::filesystem::path& path, int silentSeconds = 0) {
  std::vector<int16_t> samples(static_cast<size_t>(8000 * (silentSeconds + 60)), 500);
  std::fill_n(samples.begin(), 8000 * silentSeconds, int16_t{0});
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

std::unique_ptr<Session> StartWithSound(int silentSeconds = 0) {
  WriteFixture(KeyerScratchDir(), FixtureOptions{});
  WriteCq(KeyerScratchDir() / "CQ.WAV", silentSeconds);
  auto session = std::make_unique<Session>(KeyerScratchDir());
  {
    // The program waits for a key: the ports are set before it takes the next.
    const auto paused = session->Paused();
    session->app().keyerPorts.audio = platform::MakeAlsaAudio({"null", "null"});
    session->app().keyerPorts.ptt = [](bool on) { benchmark::DoNotOptimize(on); };
  }
  return session;
}

// F1: CQ starts on the air (the call field stays open). Range: seconds of silence the file
// starts with.
void BM_MessageKey(benchmark::State& state) {
  auto session = StartWithSound(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.SetIterationTime(session->Timed(kF1) / kNanosPerSecond);
    session->Press(platform::kKeyEsc);
  }
}
BENCHMARK(BM_MessageKey)
    ->ArgName("silence")
    ->Arg(0)
    ->Arg(60)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The first call character typed while CQ plays: it stops the message, releases the
// transmitter and goes into the field with the partial list over 999 contacts (CHK on).
void BM_CallCharacterStoppingMessage(benchmark::State& state) {
  auto session = StartWithSound();
  for (auto _ : state) {
    session->Press(kF1);
    state.SetIterationTime(session->Timed('S') / kNanosPerSecond);
    session->Press(platform::kKeyBackspace);
  }
}
BENCHMARK(BM_CallCharacterStoppingMessage)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kal::bench
