// The sound thread on ALSA's file plugin: a test configuration sends what is played over the
// null device into a file and records from a file, so the samples can be checked exactly.
#include "platform/sound/audio.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace kal::platform {
namespace {

// Upper limit for a wait, in milliseconds; a wait that succeeds returns sooner.
constexpr int kWaitMs = 10000;

// pcm.keyertest:OUT=...,IN=... plays into OUT and records from IN, as raw 16-bit samples.
constexpr std::string_view kAlsaConfig = R"(pcm.keyertest {
  @args [ OUT IN ]
  @args.OUT { type string }
  @args.IN { type string default "/dev/null" }
  type file
  slave.pcm { type null }
  file $OUT
  infile $IN
  format raw
}
)";

// A ramp from -10000 to 9999 in steps of 37 that repeats only after 20000 samples, so lost,
// doubled or shifted samples show up. The subtraction is unsigned and wraps when the remainder is
// below 10000; the cast to 16 bits brings the negative value back, as -10000 for i = 0.
std::vector<int16_t> Tone(size_t count) {
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
  return samples;
}

// Two bytes a sample in the machine's own byte order, the form compared with the raw file.
std::string AsBytes(const std::vector<int16_t>& samples) {
  return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

void WriteWav(const std::filesystem::path& path, const std::vector<int16_t>& samples, int rate,
              int channels) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr);
  // libsndfile counts frames here, one sample for each channel, so 22050 stereo samples are 11025
  // frames.
  sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()) / channels);
  sf_close(f);
}

// Goes through a scratch file because sf_open takes a path. The caller passes a zeroed info, which
// sf_open fills with rate, channels and frames; unreadable bytes give an empty vector.
std::vector<int16_t> ReadWavBytes(const std::string& bytes, const std::filesystem::path& scratch,
                                  SF_INFO& info) {
  test::WriteFileBytes(scratch, bytes);
  SNDFILE* f = sf_open(scratch.c_str(), SFM_READ, &info);
  if (f == nullptr) return {};
  std::vector<int16_t> samples(static_cast<size_t>(info.frames * info.channels));
  sf_readf_short(f, samples.data(), info.frames);
  sf_close(f);
  return samples;
}

// Polls until the condition holds; false after the limit.
template <typename Condition>
bool Eventually(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class AlsaAudioTest : public test::InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    test::WriteFileBytes(dir / "asound.conf", kAlsaConfig);
    // ALSA reads this variable when it loads its configuration, so it has to be set before a
    // device is opened. It replaces the system's configuration, which keeps the machine's own
    // sound cards out of the tests.
    setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
  }
  void TearDown() override {
    // The audio object goes first, before the variable and the base class's directory that it
    // depends on.
    audio.reset();
    unsetenv("ALSA_CONFIG_PATH");
    InTempDir::TearDown();
  }
  void Open(const std::string& in = "/dev/null") {
    std::string device = "keyertest:OUT=" + (dir / "out.raw").string() + ",IN=" + in;
    audio = MakeAlsaAudio({device, device});
  }
  std::string Played() { return test::ReadFileBytes(dir / "out.raw"); }
  std::unique_ptr<AudioPort> audio;
};

struct WavCase {
  int rate;
  int channels;
  size_t samples;
};

TEST_F(AlsaAudioTest, PlaysEverySampleOfTheFileAtItsRateAndChannels) {
  for (WavCase c : {WavCase{8000, 1, 4000}, WavCase{44100, 2, 22050}}) {
    SCOPED_TRACE(c.rate);
    std::vector<int16_t> samples = Tone(c.samples);
    WriteWav(dir / "CQ.WAV", samples, c.rate, c.channels);
    Open();
    uint64_t job = audio->Play("CQ.WAV", 0);
    ASSERT_TRUE(audio->WaitUntilFinished(job, kWaitMs));
    EXPECT_EQ(audio->Report().error, "");
    EXPECT_EQ(audio->Report().activity, AudioActivity::Idle);
    EXPECT_EQ(audio->Report().rate, c.rate);
    audio.reset();  // the file plugin writes its last samples when the device closes
    EXPECT_EQ(Played(), AsBytes(samples));
  }
}

// Only a message with a sample that is not zero is worth keying the transmitter for.
TEST_F(AlsaAudioTest, AFileHasSoundOnlyWithASampleThatIsNotZero) {
  Open();
  // Only the last of 20000 samples is not zero. It has the smallest value above zero and lies in
  // the second channel, so a check of the start, of the first channel alone or against a threshold
  // would miss it.
  std::vector<int16_t> lateSound(20000, 0);
  lateSound.back() = 1;
  WriteWav(dir / "LATE.WAV", lateSound, 8000, 2);
  EXPECT_TRUE(audio->HasSound((dir / "LATE.WAV").string()));
  WriteWav(dir / "SILENT.WAV", std::vector<int16_t>(20000, 0), 8000, 1);
  EXPECT_FALSE(audio->HasSound((dir / "SILENT.WAV").string()));
  // From here on there is no sample to read, for a different reason each time, and the answer is a
  // plain false.
  WriteWav(dir / "HEADER.WAV", {}, 8000, 1);
  EXPECT_FALSE(audio->HasSound((dir / "HEADER.WAV").string()));
  test::WriteFileBytes(dir / "EMPTY.WAV", "");
  EXPECT_FALSE(audio->HasSound((dir / "EMPTY.WAV").string()));
  test::WriteFileBytes(dir / "TEXT.WAV", "not a sound file at all\n");
  EXPECT_FALSE(audio->HasSound((dir / "TEXT.WAV").string()));
  EXPECT_FALSE(audio->HasSound((dir / "MISSING.WAV").string()));
}

// The lead before a message is silence of its own format, then the message's every sample.
TEST_F(AlsaAudioTest, TheLeadIsSilenceBeforeTheMessage) {
  for (WavCase c : {WavCase{8000, 1, 4000}, WavCase{16000, 2, 8000}}) {
    SCOPED_TRACE(c.rate);
    std::vector<int16_t> samples = Tone(c.samples);
    WriteWav(dir / "CQ.WAV", samples, c.rate, c.channels);
    Open();
    uint64_t job = audio->Play("CQ.WAV", 75);
    ASSERT_TRUE(audio->WaitUntilFinished(job, kWaitMs));
    EXPECT_EQ(audio->Report().error, "");
    audio.reset();
    // The lead is cut to whole frames before the channels are multiplied in: 8000 * 75 / 1000 =
    // 600 samples in mono, 16000 * 75 / 1000 * 2 = 2400 in stereo.
    const size_t leadSamples = static_cast<size_t>(c.rate * 75 / 1000 * c.channels);
    EXPECT_EQ(Played(), std::string(leadSamples * 2, '\0') + AsBytes(samples));
  }
}

TEST_F(AlsaAudioTest, StopEndsTheMessageAtOnceWithThePartPlayedSoFar) {
  std::vector<int16_t> samples = Tone(8000 * 30);  // thirty seconds
  WriteWav(dir / "CQ.WAV", samples, 8000, 1);
  Open();
  uint64_t job = audio->Play("CQ.WAV", 0);
  // Waits for a tenth of a second of sound, 800 of the 240000 frames, so that the stop falls
  // inside the message.
  ASSERT_TRUE(Eventually([&] { return audio->Report().framesDone >= 800; }));
  audio->Stop();
  ASSERT_TRUE(audio->WaitUntilFinished(job, kWaitMs));
  audio.reset();
  std::string played = Played();
  std::string whole = AsBytes(samples);
  EXPECT_GE(played.size(), 800u * 2) << "what was played before the stop";
  EXPECT_LT(played.size(), whole.size());
  // A stop may cut the end, but not skip or change anything before it.
  EXPECT_EQ(played, whole.substr(0, played.size()));
}

TEST_F(AlsaAudioTest, ANewMessageReplacesTheOneThatPlays) {
  WriteWav(dir / "CQ.WAV", Tone(8000 * 30), 8000, 1);
  WriteWav(dir / "TU.WAV", Tone(400), 8000, 1);
  Open();
  uint64_t first = audio->Play("CQ.WAV", 0);
  uint64_t second = audio->Play("TU.WAV", 0);
  // Job numbers go up by one per call. The jobsFinished value below is compared with such a
  // number, so reaching the second means the replaced job is over too.
  EXPECT_EQ(second, first + 1);
  ASSERT_TRUE(audio->WaitUntilFinished(second, kWaitMs));
  EXPECT_EQ(audio->Report().jobsFinished, second);
}

TEST_F(AlsaAudioTest, FailuresEndTheJobWithAReasonAndNeverHang) {
  WriteWav(dir / "CQ.WAV", Tone(400), 8000, 1);
  test::WriteFileBytes(dir / "BAD.WAV", "not a sound file");
  struct Case {
    std::string device, file, reason;
  } cases[] = {
      {"nosuchcard", "CQ.WAV", "NO SOUND DEVICE nosuchcard"},
      {"keyertest:OUT=" + (dir / "out.raw").string(), "MISSING.WAV", "CANNOT READ MISSING.WAV"},
      {"keyertest:OUT=" + (dir / "out.raw").string(), "BAD.WAV", "CANNOT READ BAD.WAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The devices of the last two cases give no IN, so the configuration's default of /dev/null
    // applies.
    audio = MakeAlsaAudio({c.device, c.device});
    uint64_t job = audio->Play(c.file, 0);
    // A failed job must still count as finished, or this wait would run to its limit.
    ASSERT_TRUE(audio->WaitUntilFinished(job, kWaitMs));
    EXPECT_EQ(audio->Report().error, c.reason);
  }
  // A recording names its device as the capture device, not as the playback's.
  audio = MakeAlsaAudio({"playcard", "nosuchcard"});
  uint64_t job = audio->Record(10);
  ASSERT_TRUE(audio->WaitUntilFinished(job, kWaitMs));
  EXPECT_EQ(audio->Report().error, "NO CAPTURE DEVICE nosuchcard");
  EXPECT_EQ(audio->TakeRecording(), "");
}

TEST_F(AlsaAudioTest, RecordsTheCaptureDeviceIntoAWavFileUpToItsLimit) {
  // Two seconds at 16000 samples a second, while the recording is limited to one: the first 16000
  // samples must come back and the rest stay out.
  std::vector<int16_t> input = Tone(16000 * 2);
  test::WriteFileBytes(dir / "in.raw", AsBytes(input));
  Open((dir / "in.raw").string());
  uint64_t job = audio->Record(1);
  ASSERT_TRUE(audio->WaitUntilFinished(job, kWaitMs));
  EXPECT_EQ(audio->Report().error, "");
  SF_INFO info{};
  std::vector<int16_t> recorded = ReadWavBytes(audio->TakeRecording(), dir / "rec.wav", info);
  // The raw input has no header, so the rate and the single channel are the recorder's own.
  EXPECT_EQ(info.samplerate, 16000);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(recorded, std::vector<int16_t>(input.begin(), input.begin() + 16000));
  EXPECT_EQ(audio->TakeRecording(), "") << "a recording is taken once";
}

}  // namespace
}  // namespace kal::platform
