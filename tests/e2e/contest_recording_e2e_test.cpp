// The contest recording in the real binary on a real terminal: ALSA's file plugin gives the
// capture a file of chosen samples and writes what is played into another, so that a
// contact's saved and played audio can be checked sample for sample.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_harness.h"
#include "e2e/reliability_support.h"
#include "sound_file_samples.h"

namespace kal::e2e {
namespace {

constexpr int kTimeoutMs = 15000;
constexpr int kRate = 16000;
constexpr int kSecondsAfter = 5;  // kept after a contact's save
// What a crash of the program may lose at most, as the documents say.
constexpr int kCrashLossFrames = kRate;

using reliability::ReadBytes;
using reliability::WriteBytes;

// Capture from `rec` reads in.raw; playback (the default device) appends to played.raw.
std::string AlsaConfig(const std::filesystem::path& dir) {
  return "pcm.!default {\n  type file\n  slave.pcm { type null }\n  file \"| cat >> " +
         (dir / "played.raw").string() +
         "\"\n  format raw\n}\n"
         "pcm.rec {\n  type file\n  slave.pcm { type null }\n  file \"/dev/null\"\n  infile \"" +
         (dir / "in.raw").string() + "\"\n  format raw\n}\n";
}

// Two minutes of samples; within any 30011 frames no two are equal.
std::vector<int16_t> Ramp() {
  std::vector<int16_t> samples(static_cast<size_t>(kRate) * 120);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>((i * 7) % 30011 - 15000);
  return samples;
}

std::string AsBytes(const std::vector<int16_t>& samples, size_t first = 0,
                    size_t last = std::string::npos) {
  last = std::min(last, samples.size());
  return std::string(reinterpret_cast<const char*>(samples.data() + first), (last - first) * 2);
}

template <typename Condition>
bool Eventually(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

struct Window {
  std::string take;
  int64_t first = 0, last = 0;
};

class ContestRecordingE2e : public ::testing::Test {
 protected:
  void SetUp() override { WriteBytes(dir / "asound.conf", AlsaConfig(dir.path())); }

  void Start(std::vector<std::string> args) {
    for (const char* arg : {"--record-audio", "on", "--capture-device", "rec"}) args.push_back(arg);
    args.push_back("test");
    Launch launch{KALDERON_BINARY,
                  args,
                  {{"TERM", "tmux-256color"},
                   {"LANG", "C.UTF-8"},
                   {"ALSA_CONFIG_PATH", (dir / "asound.conf").string()}}};
    launch.workingDir = dir.path().string();
    ASSERT_TRUE(tmux.Start(launch));
    ASSERT_TRUE(reliability::OpenNewLog(tmux, kTimeoutMs));
  }

  // Logs a contact on the new line, waiting until its line shows it saved.
  void LogContact(const std::string& call, int number) {
    tmux.Send(call + "\r\r\r012\rAD\r");
    ASSERT_TRUE(tmux.WaitForText(call, kTimeoutMs)) << tmux.ScreenText();
    ASSERT_TRUE(Eventually([&] { return Windows().count(number) == 1; }))
        << ReadBytes(dir / "TEST.SND") << tmux.ScreenText();
  }

  std::map<int, Window> Windows() {
    std::map<int, Window> windows;
    std::istringstream lines(ReadBytes(dir / "TEST.SND"));
    int number = 0;
    Window w;
    while (lines >> number >> w.take >> w.first >> w.last) windows[number] = w;
    return windows;
  }

  // The samples of the first part in TEST.AUD; empty while there is none.
  std::vector<int16_t> FirstPart() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "TEST.AUD", ec)) {
      if (entry.path().string().ends_with("-000.flac")) return test::ReadSoundSamples(entry.path());
    }
    return {};
  }

  std::vector<int16_t> Part(const Window& w) {
    return test::ReadSoundSamples(dir / "TEST.AUD" / (w.take + "-000.flac"));
  }

  size_t PlayedSize() {
    std::error_code ec;
    auto size = std::filesystem::file_size(dir / "played.raw", ec);
    return ec ? 0 : static_cast<size_t>(size);
  }

  reliability::ScratchDir dir;
  PtyHarness tmux;
};

// The saved window is the input's own samples; Alt-L on the line and PLAYQSO1 play exactly
// them, and EXPORTAUDIO writes them as the contact's file.
TEST_F(ContestRecordingE2e, AContactsAudioIsItsWindowOfTheCaptureAndPlaysFromItsLine) {
  const std::vector<int16_t> input = Ramp();
  WriteBytes(dir / "in.raw", AsBytes(input));
  ASSERT_NO_FATAL_FAILURE(Start({"--record-before", "1"}));
  ASSERT_NO_FATAL_FAILURE(LogContact("S51ABC", 1));
  const Window w = Windows().at(1);
  ASSERT_GE(w.last - w.first, int64_t{kSecondsAfter} * kRate);
  ASSERT_LE(w.last - w.first, int64_t{kTimeoutMs / 1000 + 1 + kSecondsAfter} * kRate);
  // The window's end is recorded a few seconds after the save.
  ASSERT_TRUE(Eventually([&] { return static_cast<int64_t>(Part(w).size()) >= w.last; }));
  const std::string clip =
      AsBytes(input, static_cast<size_t>(w.first), static_cast<size_t>(w.last));
  const std::vector<int16_t> part = Part(w);
  EXPECT_EQ(AsBytes(part, 0, static_cast<size_t>(w.last)),
            AsBytes(input, 0, static_cast<size_t>(w.last)));

  tmux.Send("\x1b[A");  // Up: onto contact 1
  tmux.Send("\x1bl");   // Alt-L
  ASSERT_TRUE(tmux.WaitForText("PLAY QSO", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(Eventually([&] { return PlayedSize() >= clip.size(); })) << PlayedSize();
  ASSERT_TRUE(tmux.WaitForTextGone("PLAY QSO", kTimeoutMs)) << tmux.ScreenText();
  EXPECT_EQ(ReadBytes(dir / "played.raw"), clip);

  tmux.Send("\x1b[B");  // back to the new line
  tmux.Send("PLAYQSO1\r");
  ASSERT_TRUE(Eventually([&] { return PlayedSize() >= 2 * clip.size(); })) << PlayedSize();
  ASSERT_TRUE(tmux.WaitForTextGone("PLAY QSO", kTimeoutMs)) << tmux.ScreenText();
  EXPECT_EQ(ReadBytes(dir / "played.raw"), clip + clip);

  tmux.Send("EXPORTAUDIO\r");
  ASSERT_TRUE(tmux.WaitForText("AUDIO OF 1 QSOS", kTimeoutMs)) << tmux.ScreenText();
  EXPECT_EQ(AsBytes(test::ReadSoundSamples(dir / "TEST.AUD" / "QSO" / "0001-S51ABC.flac")), clip);
}

// Killed without a chance to close its part, the program leaves a readable recording that
// lacks at most the documented fraction of a second.
TEST_F(ContestRecordingE2e, ASigkillLosesAtMostASecondOfTheRecording) {
  const std::vector<int16_t> input = Ramp();
  WriteBytes(dir / "in.raw", AsBytes(input));
  ASSERT_NO_FATAL_FAILURE(Start({}));
  // A few seconds recorded first, so that a loss would show.
  ASSERT_TRUE(Eventually([&] { return FirstPart().size() >= 3u * kRate; }));
  ASSERT_NO_FATAL_FAILURE(LogContact("S51ABC", 1));
  const Window w = Windows().at(1);
  // The frame the recording had reached at the save, at the latest before the kill.
  const int64_t reached = w.last - int64_t{kSecondsAfter} * kRate;
  const int pid = tmux.PanePid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  ASSERT_TRUE(tmux.WaitForExit(kTimeoutMs).has_value());
  const std::vector<int16_t> part = Part(w);
  ASSERT_GE(reached, 3 * kRate);
  EXPECT_GE(static_cast<int64_t>(part.size()), reached - kCrashLossFrames);
  EXPECT_EQ(AsBytes(part), AsBytes(input, 0, part.size()));
}

// A capture device that is not there is told, logging goes on, and the recording starts once
// the device is there; the contacts after that keep their windows.
TEST_F(ContestRecordingE2e, AMissingCaptureDeviceIsToldAndTakenWhenItComesBack) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  ASSERT_TRUE(tmux.WaitForText("RECORDING: NO CAPTURE DEVICE rec", kTimeoutMs))
      << tmux.ScreenText();
  tmux.Send("S51ABC\r\r\r012\rAD\r");
  ASSERT_TRUE(tmux.WaitForText("S51ABC", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(Eventually([&] { return std::filesystem::file_size(dir / "TEST.LOG") == 56; }));
  WriteBytes(dir / "in.raw", AsBytes(Ramp()));
  ASSERT_TRUE(tmux.WaitForText("RECORDING AGAIN FROM rec", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_NO_FATAL_FAILURE(LogContact("S52XY", 2));
  EXPECT_EQ(Windows().count(1), 0u) << "contact 1 was logged while nothing recorded";
  EXPECT_EQ(std::filesystem::file_size(dir / "TEST.LOG"), 112u);
}

}  // namespace
}  // namespace kal::e2e
