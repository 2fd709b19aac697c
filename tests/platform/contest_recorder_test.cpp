// The contest recording on ALSA's file plugin: the capture reads chosen samples from a file,
// so that every sample of the parts can be checked.
#include "platform/sound/contest_recorder.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/recording_files.h"
#include "sound_file_samples.h"
#include "test_support.h"

namespace kal::platform {
namespace {

constexpr int kWaitMs = 10000;

constexpr std::string_view kAlsaConfig = R"(pcm.rectest {
  @args [ IN ]
  @args.IN { type string }
  type file
  slave.pcm { type null }
  file "/dev/null"
  infile $IN
  format raw
}
)";

// Samples that do not repeat within the first 30011 frames.
std::vector<int16_t> Ramp(size_t count) {
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((i * 7) % 30011 - 15000);
  return samples;
}

std::string AsBytes(const std::vector<int16_t>& samples) {
  return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

template <typename Condition>
bool Eventually(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class ContestRecorderTest : public test::InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    test::WriteFileBytes(dir / "asound.conf", kAlsaConfig);
    setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
    settings.directory = (dir / "TEST.AUD").string();
  }
  void TearDown() override {
    recorder.reset();
    unsetenv("ALSA_CONFIG_PATH");
    InTempDir::TearDown();
  }
  void Start(const std::filesystem::path& input) {
    settings.device = "rectest:IN=" + input.string();
    recorder = StartAlsaRecorder(settings);
  }
  bool NoticeSays(const std::string& text) {
    return recorder->Report().notice.find(text) != std::string::npos;
  }
  RecorderSettings settings;
  std::unique_ptr<ContestRecorder> recorder;
};

// Parts of a fixed length hold the input sample for sample, one after the other, and a window
// read across a part's end is the input's own.
TEST_F(ContestRecorderTest, PartsHoldEveryCapturedSampleAndAWindowReadsAcrossThem) {
  const std::vector<int16_t> input = Ramp(kRecordingRate * 3);
  test::WriteFileBytes(dir / "in.raw", AsBytes(input));
  settings.partFrames = 8000;
  Start(dir / "in.raw");
  ASSERT_TRUE(Eventually([&] { return recorder->Report().frames >= 20000; }));
  const std::string take = recorder->Report().take;
  ASSERT_EQ(take.size(), 15u) << take;
  recorder.reset();  // the part being written is closed
  std::vector<int16_t> whole;
  const std::vector<RecordingFile> files = RecordingFiles(settings.directory);
  ASSERT_GE(files.size(), 3u);
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].name);
    EXPECT_EQ(files[i].name, PartFileName(take, static_cast<int64_t>(i)));
    const std::vector<int16_t> part =
        test::ReadSoundSamples(std::filesystem::path(settings.directory) / files[i].name);
    if (i + 1 < files.size()) {
      EXPECT_EQ(part.size(), 8000u);
    }
    whole.insert(whole.end(), part.begin(), part.end());
  }
  ASSERT_GE(whole.size(), 20000u);
  ASSERT_LE(whole.size(), input.size());
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), input.begin()));

  std::vector<int16_t> window;
  std::string problem;
  ASSERT_TRUE(ReadTake(settings.directory, take, 8000, 5000, 17000, window, problem)) << problem;
  EXPECT_EQ(window, std::vector<int16_t>(input.begin() + 5000, input.begin() + 17000));
  // A window that runs past what was recorded ends where the recording does.
  ASSERT_TRUE(ReadTake(settings.directory, take, 8000, 19000,
                       static_cast<int64_t>(whole.size()) + 50000, window, problem));
  EXPECT_EQ(window, std::vector<int16_t>(whole.begin() + 19000, whole.end()));
}

// Over the limit the oldest part goes first, and only as many as needed; other files stay.
TEST_F(ContestRecorderTest, TheOldestPartGoesFirstWhenTheRecordingsPassTheLimit) {
  std::filesystem::create_directories(settings.directory);
  const std::filesystem::path aud = settings.directory;
  const std::string filler(300 * 1024, 'x');
  test::WriteFileBytes(aud / "20260101-000000-000.flac", filler);
  test::WriteFileBytes(aud / "20260101-000000-001.flac", filler);
  test::WriteFileBytes(aud / "20260102-000000-000.flac", filler);
  test::WriteFileBytes(aud / "PLAY.WAV", filler);
  test::WriteFileBytes(dir / "TEST.LOG", filler);
  settings.limitBytes = 700 * 1024;
  test::WriteFileBytes(dir / "in.raw", AsBytes(Ramp(kRecordingRate)));
  Start(dir / "in.raw");
  ASSERT_TRUE(Eventually([&] { return NoticeSays("REMOVED"); })) << recorder->Report().notice;
  EXPECT_EQ(recorder->Report().notice, "RECORDING: OLDEST 20260101-000000-000.flac REMOVED");
  EXPECT_FALSE(std::filesystem::exists(aud / "20260101-000000-000.flac"));
  EXPECT_TRUE(std::filesystem::exists(aud / "20260101-000000-001.flac"));
  EXPECT_TRUE(std::filesystem::exists(aud / "20260102-000000-000.flac"));
  EXPECT_TRUE(std::filesystem::exists(aud / "PLAY.WAV"));
  EXPECT_EQ(test::ReadFileBytes(dir / "TEST.LOG"), filler);
  EXPECT_GE(recorder->Report().notices, 2u) << "the nearness was told first";
}

// A capture device that is not there is told and tried again; once it is there the recording
// begins as a take of its own.
TEST_F(ContestRecorderTest, AMissingDeviceIsToldAndTakenWhenItComes) {
  Start(dir / "later.raw");
  ASSERT_TRUE(Eventually([&] { return NoticeSays("NO CAPTURE DEVICE rectest:"); }))
      << recorder->Report().notice;
  EXPECT_EQ(recorder->Report().take, "");
  EXPECT_TRUE(RecordingFiles(settings.directory).empty());
  test::WriteFileBytes(dir / "later.raw", AsBytes(Ramp(kRecordingRate)));
  ASSERT_TRUE(Eventually([&] { return recorder->Report().frames > 1000; }))
      << recorder->Report().notice;
  EXPECT_EQ(recorder->Report().notice, "RECORDING AGAIN FROM " + settings.device);
  EXPECT_EQ(recorder->Report().notices, 2u);
}

TEST(PartFileNames, OnlyATakesPartsAreRecognised) {
  std::string take;
  int64_t part = -1;
  EXPECT_TRUE(ParsePartFileName(PartFileName("20270105-011500", 12), take, part));
  EXPECT_EQ(take, "20270105-011500");
  EXPECT_EQ(part, 12);
  for (const char* name :
       {"PLAY.WAV", "20270105-011500-000.wav", "20270105-011500.flac", "2027010x-011500-000.flac",
        "20270105-011500-.flac", "0012-S51ABC.flac"}) {
    EXPECT_FALSE(ParsePartFileName(name, take, part)) << name;
  }
  EXPECT_EQ(TakeName(0), "19700101-000000");
}

}  // namespace
}  // namespace kal::platform
