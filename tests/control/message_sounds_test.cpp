// What the message files hold is learnt once per version of each file: a key finds it known,
// and a file that changed, came or went is read again.
#include "control/message_sounds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "test_support.h"

namespace kal::control {
namespace {

// Sound files as text: one holds sound when it has an 'S'. Counts the files read.
class TextAudio final : public platform::AudioPort {
 public:
  uint64_t Play(const std::string&, int) override { return 0; }
  uint64_t Record(int) override { return 0; }
  void Stop() override {}
  platform::AudioReport Report() override { return {}; }
  bool HasSound(const std::string& file) override {
    ++reads[file];
    return test::ReadFileBytes(file).find('S') != std::string::npos;
  }
  bool WaitUntilFinished(uint64_t, int) override { return true; }
  std::string TakeRecording() override { return {}; }

  std::map<std::string, int> reads;
};

using MessageSoundsTest = test::InTempDir;

const std::string kCq(core::kMessageFiles[0]);
const std::string kThanks(core::kMessageFiles[2]);

TEST_F(MessageSoundsTest, EachVersionOfAFileIsReadOnce) {
  TextAudio audio;
  MessageSounds sounds;
  struct Step {
    const char* what;
    const char* bytes;  // nullptr: the file removed
    MessageSound expected;
    int readsAfter;
  };
  const Step steps[] = {
      {"no file", nullptr, MessageSound::NoFile, 0},
      {"silent", "....", MessageSound::Silent, 1},
      {"rewritten with sound, other size", "..S..", MessageSound::Sound, 2},
      {"rewritten, same size", "....S", MessageSound::Sound, 3},
      {"replaced by silence", ".....", MessageSound::Silent, 4},
      {"removed", nullptr, MessageSound::NoFile, 4},
      {"back with sound", "S", MessageSound::Sound, 5},
  };
  for (const Step& step : steps) {
    if (step.bytes == nullptr) {
      std::filesystem::remove(kCq);
    } else {
      // A new file each time, as a recording replaces one: another inode even at one size.
      test::WriteFileBytes(kCq + ".new", step.bytes);
      std::filesystem::rename(kCq + ".new", kCq);
    }
    for (int press = 0; press < 3; ++press) {
      EXPECT_EQ(SoundOf(sounds, audio, 1), step.expected) << step.what;
    }
    EXPECT_EQ(audio.reads[kCq], step.readsAfter) << step.what;
  }
}

TEST_F(MessageSoundsTest, TheWaitsLearnTheFilesBeforeTheirKeysAndOnlyWhenDue) {
  TextAudio audio;
  MessageSounds sounds;
  test::WriteFileBytes(kCq, "S");
  test::WriteFileBytes(kThanks, "..");
  // Before any message key nothing is read: the sound libraries load with the first message.
  LookAtMessageFiles(sounds, audio, 1'000'000);
  EXPECT_TRUE(audio.reads.empty());
  EXPECT_EQ(SoundOf(sounds, audio, 1), MessageSound::Sound);
  LookAtMessageFiles(sounds, audio, 1'000'000);
  EXPECT_EQ(audio.reads, (std::map<std::string, int>{{kCq, 1}, {kThanks, 1}}));
  // The keys find the answers known.
  EXPECT_EQ(SoundOf(sounds, audio, 3), MessageSound::Silent);
  EXPECT_EQ(SoundOf(sounds, audio, 2), MessageSound::NoFile);
  EXPECT_EQ(audio.reads, (std::map<std::string, int>{{kCq, 1}, {kThanks, 1}}));

  test::WriteFileBytes(kThanks + ".new", "S.S");
  std::filesystem::rename(kThanks + ".new", kThanks);
  LookAtMessageFiles(sounds, audio, 1'500'000);  // not due yet
  EXPECT_EQ(audio.reads[kThanks], 1);
  LookAtMessageFiles(sounds, audio, 3'000'000);
  EXPECT_EQ(audio.reads, (std::map<std::string, int>{{kCq, 1}, {kThanks, 2}}));
  EXPECT_EQ(SoundOf(sounds, audio, 3), MessageSound::Sound);
  EXPECT_EQ(audio.reads[kThanks], 2);
}

}  // namespace
}  // namespace kal::control
