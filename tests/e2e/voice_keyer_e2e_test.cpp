// The voice keyer in the real binary and a real terminal, with the sound on ALSA's file
// plugin (see sound_fixture.h).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/pty_harness.h"
#include "e2e/reliability_support.h"
#include "e2e/sound_fixture.h"

namespace kal::e2e {
namespace {

constexpr int kTimeoutMs = 10000;
constexpr std::string_view kF1 = "\x1bOP", kF2 = "\x1bOQ", kF3 = "\x1bOR";

using reliability::ReadBytes;
using reliability::WriteBytes;

// The samples of a WAV file as written by the keyer (a plain 44-byte header).
std::string WavSamples(const std::string& wav) {
  size_t data = wav.find("data");
  return data == std::string::npos ? std::string() : wav.substr(data + 8);
}

template <typename Condition>
bool Eventually(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class VoiceKeyerE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(dir / "asound.conf", FilePluginConfig(dir / "played.raw", dir / "in.raw"));
  }

  // Starts a new log and stops at the empty call field of the first line.
  void Start(std::vector<std::string> args) {
    args.push_back("test");
    Launch launch{KALDERON_BINARY,
                  args,
                  {{"TERM", "tmux-256color"},
                   {"LANG", "C.UTF-8"},
                   {"ALSA_CONFIG_PATH", (dir / "asound.conf").string()}}};
    launch.workingDir = dir.path().string();
    ASSERT_TRUE(tmux.Start(launch));
    // The Esc that closes the TIME OK? dialog is the last key before each test's own.
    ASSERT_TRUE(reliability::OpenNewLog(tmux, kTimeoutMs));
  }
  std::string Played() { return ReadBytes(dir / "played.raw"); }
  size_t PlayedSize() {
    std::error_code ec;
    auto size = std::filesystem::file_size(dir / "played.raw", ec);
    return ec ? 0 : static_cast<size_t>(size);
  }
  std::string StatusLine() {
    tmux.Capture();
    return tmux.RowText(18);
  }

  // Removed after the harness has ended the logger and the sound plugin's writer.
  reliability::ScratchDir dir;
  PtyHarness tmux;
};

// The exchange plays out whole while the serial is typed; Esc stops the thanks at once.
TEST_F(VoiceKeyerE2e, PlaysAMessageSampleForSampleWhileKeysAreTypedAndEscStopsOne) {
  const std::string cq = Samples(4000, 1), exchange = Samples(8000 * 3, 2),
                    thanks = Samples(8000 * 30, 3);
  WriteBytes(dir / "CQ.WAV", Wav(cq, 8000));
  WriteBytes(dir / "EXCH.WAV", Wav(exchange, 8000));
  WriteBytes(dir / "TU.WAV", Wav(thanks, 8000));
  ASSERT_NO_FATAL_FAILURE(Start({}));

  tmux.Send(kF1);
  ASSERT_TRUE(tmux.WaitForText("TX CQ", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(tmux.WaitForTextGone("TX CQ", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(Eventually([&] { return PlayedSize() == cq.size(); })) << PlayedSize();
  EXPECT_EQ(Played(), cq);

  tmux.Send(kF2);
  ASSERT_TRUE(tmux.WaitForText("TX EXCH", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("k");
  ASSERT_TRUE(tmux.WaitForText("1       K  ", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(tmux.WaitForTextGone("TX EXCH", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(Eventually([&] { return PlayedSize() == cq.size() + exchange.size(); }))
      << "the exchange was cut by the key: " << PlayedSize();
  EXPECT_EQ(Played(), cq + exchange);

  tmux.Send(kF3);
  ASSERT_TRUE(tmux.WaitForText("TX TU", kTimeoutMs)) << tmux.ScreenText();
  const size_t before = cq.size() + exchange.size();
  ASSERT_TRUE(Eventually([&] { return PlayedSize() > before + 3200; })) << PlayedSize();
  tmux.Send("\x1b");
  ASSERT_TRUE(tmux.WaitForTextGone("TX TU", kTimeoutMs)) << tmux.ScreenText();
  const std::string part = Played().substr(before);
  EXPECT_LT(part.size(), thanks.size()) << "stopped before its end";
  EXPECT_EQ(part, thanks.substr(0, part.size()));
  EXPECT_TRUE(tmux.ScreenText().find("1       K  ") != std::string::npos) << tmux.ScreenText();
}

// The sound libraries named in the process's memory map, and its threads.
std::string SoundLibrariesOf(int pid) {
  const std::string maps = ReadBytes("/proc/" + std::to_string(pid) + "/maps");
  std::string found;
  for (const char* name : {"libasound", "libsndfile"}) {
    if (maps.find(name) != std::string::npos) found += std::string(name) + " ";
  }
  return found;
}

size_t ThreadsOf(int pid) {
  size_t n = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    (void)entry;
    ++n;
  }
  return n;
}

// A run that plays no message loads no sound library and starts no sound thread; the first
// message played loads them.
TEST_F(VoiceKeyerE2e, SoundIsLoadedOnlyWhenAMessageIsFirstPlayed) {
  const std::string cq = Samples(2000, 5);
  WriteBytes(dir / "CQ.WAV", Wav(cq, 8000));
  ASSERT_NO_FATAL_FAILURE(Start({}));
  tmux.Send("s5");
  ASSERT_TRUE(tmux.WaitForText("1       S5 ", kTimeoutMs)) << tmux.ScreenText();
  const int pid = tmux.PanePid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(SoundLibrariesOf(pid), "");
  EXPECT_EQ(ThreadsOf(pid), 1u);

  tmux.Send("\x7f\x7f");
  tmux.Send(kF1);
  ASSERT_TRUE(Eventually([&] { return PlayedSize() == cq.size(); })) << PlayedSize();
  EXPECT_EQ(SoundLibrariesOf(pid), "libasound libsndfile ");
  // The sound thread (a thread sanitizer adds one of its own with it).
  EXPECT_GE(ThreadsOf(pid), 2u);
}

TEST_F(VoiceKeyerE2e, CqRepeatsAfterItsPauseUntilACallIsTyped) {
  const std::string cq = Samples(2000, 3);
  WriteBytes(dir / "CQ.WAV", Wav(cq, 8000));
  ASSERT_NO_FATAL_FAILURE(Start({"--cq-repeat", "1"}));

  tmux.Send(kF1);
  ASSERT_TRUE(tmux.WaitForText("CQ IN 1", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(Eventually([&] { return PlayedSize() >= 2 * cq.size(); })) << PlayedSize();
  tmux.Send("s");
  ASSERT_TRUE(tmux.WaitForText("1       S  ", kTimeoutMs)) << tmux.ScreenText();
  EXPECT_TRUE(Eventually([&] {
    std::string line = StatusLine();
    return line.find("CQ IN") == std::string::npos && line.find("TX CQ") == std::string::npos;
  })) << StatusLine();
  std::string played = Played();
  ASSERT_GE(played.size(), 2 * cq.size());
  // Whole CQs, and the one a typed call cut short.
  for (size_t at = 0; at < played.size(); at += cq.size()) {
    std::string piece = played.substr(at, cq.size());
    EXPECT_EQ(piece, cq.substr(0, piece.size())) << "at " << at;
  }
}

// How often the CQ's first samples are found in what was played: each is a CQ started.
size_t CqStarts(const std::string& played, const std::string& cq) {
  const std::string start = cq.substr(0, 64);
  size_t count = 0;
  for (size_t at = played.find(start); at != std::string::npos; at = played.find(start, at + 1))
    ++count;
  return count;
}

TEST_F(VoiceKeyerE2e, EscThenF1StopsTheCqAndCallsAgainHoweverFastAndNeverChangesBand) {
  // Three seconds of samples that do not repeat within the message.
  const std::string cq = Samples(8000 * 3, 6);
  WriteBytes(dir / "CQ.WAV", Wav(cq, 8000));
  ASSERT_NO_FATAL_FAILURE(Start({}));
  // On 40 m, where Alt-F1 would show as the band 80 on the entry line (columns 46-47).
  auto entryBand = [&] {
    tmux.Capture();
    return tmux.Cell(46, 7).text + tmux.Cell(47, 7).text;
  };
  tmux.Send("40m\r");
  ASSERT_TRUE(Eventually([&] { return entryBand() == "40"; })) << tmux.ScreenText();

  // A CQ, then Esc and F1 sent in one write, as fast as any terminal could: the Esc stops the
  // CQ and F1 plays it again from its start.
  tmux.Send(kF1);
  ASSERT_TRUE(tmux.WaitForText("TX CQ", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(Eventually([&] { return PlayedSize() > 3200; })) << PlayedSize();
  tmux.Send("\x1b" + std::string(kF1));
  ASSERT_TRUE(Eventually([&] { return CqStarts(Played(), cq) == 2; })) << PlayedSize();
  ASSERT_TRUE(tmux.WaitForText("TX CQ", kTimeoutMs)) << tmux.ScreenText();

  // Esc that closes the help page, then F1 at once: the page closes and CQ is called again.
  tmux.Send("\x1bh");
  ASSERT_TRUE(tmux.WaitForText("H E L P", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("\x1b" + std::string(kF1));
  ASSERT_TRUE(tmux.WaitForTextGone("H E L P", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(Eventually([&] { return CqStarts(Played(), cq) == 3; })) << PlayedSize();
  ASSERT_TRUE(tmux.WaitForText("TX CQ", kTimeoutMs)) << tmux.ScreenText();
  EXPECT_EQ(entryBand(), "40") << tmux.ScreenText();

  // Every piece played is the CQ from its start, cut short or whole.
  std::string played = Played();
  std::string start = cq.substr(0, 64);
  for (size_t at = 0; at < played.size();) {
    size_t next = played.find(start, at + 1);
    std::string piece =
        played.substr(at, next == std::string::npos ? std::string::npos : next - at);
    EXPECT_EQ(piece, cq.substr(0, piece.size())) << "at " << at;
    at = next == std::string::npos ? played.size() : next;
  }
}

TEST_F(VoiceKeyerE2e, AMissingFileGivesANoticeAndPlaysNothing) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  tmux.Send(kF3);
  ASSERT_TRUE(tmux.WaitForText("NO MESSAGE FILE TU.WAV", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("dl1");
  ASSERT_TRUE(tmux.WaitForText("1       DL1", kTimeoutMs)) << tmux.ScreenText();
  EXPECT_FALSE(std::filesystem::exists(dir / "played.raw"));
}

TEST_F(VoiceKeyerE2e, RecReplacesTheMessageWithWhatTheCaptureDeviceGave) {
  const std::string input = Samples(16000 * 20, 4);
  WriteBytes(dir / "in.raw", input);
  WriteBytes(dir / "EXCH.WAV", Wav(Samples(100, 5), 8000));
  ASSERT_NO_FATAL_FAILURE(Start({}));
  tmux.Send("rec2\r");
  ASSERT_TRUE(tmux.WaitForText("RECORDING", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(tmux.WaitForText("0:01", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("x");
  ASSERT_TRUE(tmux.WaitForText("RECORDED EXCH.WAV", kTimeoutMs)) << tmux.ScreenText();
  std::string recorded = WavSamples(ReadBytes(dir / "EXCH.WAV"));
  // The capture thread may lag the clock on screen on a busy machine: what it took is some
  // of the input, from its start, and the key ended it before the input ran out.
  EXPECT_FALSE(recorded.empty());
  EXPECT_LT(recorded.size(), input.size());
  EXPECT_EQ(recorded, input.substr(0, recorded.size()));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace kal::e2e
