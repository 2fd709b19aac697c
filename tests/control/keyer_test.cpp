// The voice keyer in whole-program runs on the headless terminal, with a sound port and a
// transmitter switch that write down what they are asked to do, in fake-clock time.
#include "control/keyer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "control/app.h"
#include "control/startup.h"
#include "platform/files/file_ops.h"
#include "platform/headless/fake_radio.h"
#include "screens/voice_keyer_screen.h"
#include "test_support.h"

namespace kal::control {
namespace {

using platform::ExtendedKey;
using platform::kKeyEnter;
using platform::kKeyEsc;
namespace scan = platform::scan;
using Events = std::vector<std::string>;

constexpr std::string_view kHeaderForm = "YU1ABC\rBC\rJOHN\rADDR\r\rB\r\r";
constexpr int64_t kMessageMicros = 2'000'000;
constexpr int kRate = 8000;
const platform::KeyCode kF1 = ExtendedKey(scan::kF1), kF2 = ExtendedKey(scan::kF2);

// Every message lasts two seconds of fake-clock time; a recording runs until stopped.
class FakeAudio final : public platform::AudioPort {
 public:
  FakeAudio(platform::FakeClock& clock, Events& events) : clock_(clock), events_(events) {}
  uint64_t Play(const std::string& file, int leadMs) override {
    lastLeadMs = leadMs;
    lastPlayMicros = clock_.MonotonicMicros();
    return Begin("play " + file, kMessageMicros);
  }
  uint64_t Record(int maxSeconds) override {
    return Begin("record", int64_t{maxSeconds} * 1'000'000);
  }
  void Stop() override {
    Settle();
    if (!running_) return;
    End("stop");
    if (onStop) onStop();
  }
  platform::AudioReport Report() override {
    Settle();
    platform::AudioReport r;
    r.activity = running_ ? platform::AudioActivity::Playing : platform::AudioActivity::Idle;
    r.jobsFinished = finished_;
    r.error = error;
    r.framesDone = (std::min(clock_.MonotonicMicros(), endsAt_) - startedAt_) * kRate / 1'000'000;
    r.rate = kRate;
    return r;
  }
  bool WaitUntilFinished(uint64_t job, int) override {
    Settle();
    return finished_ >= job;
  }
  std::string TakeRecording() override { return std::exchange(recording, {}); }
  bool HasSound(const std::string& file) override { return silent.count(file) == 0; }

  std::string error;             // the next jobs fail with it
  std::string recording;         // what the next recording gives
  std::function<void()> onStop;  // runs when a job is stopped
  std::set<std::string> silent;  // message files that hold no sound
  int lastLeadMs = -1;           // the lead of the last message played
  int64_t lastPlayMicros = -1;   // when it was started

 private:
  uint64_t Begin(const std::string& what, int64_t length) {
    Settle();
    if (running_) End("stop");
    events_.push_back(what);
    running_ = true;
    startedAt_ = clock_.MonotonicMicros();
    endsAt_ = error.empty() ? startedAt_ + length : startedAt_;
    return ++started_;
  }
  void Settle() {
    if (running_ && clock_.MonotonicMicros() >= endsAt_) End("end");
  }
  void End(const std::string& how) {
    running_ = false;
    ++finished_;
    events_.push_back(how);
  }
  platform::FakeClock& clock_;
  Events& events_;
  bool running_ = false;
  uint64_t started_ = 0, finished_ = 0;
  int64_t startedAt_ = 0, endsAt_ = 0;
};

class KeyerRun : public test::InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    app.freeMemory = 1'000'000;
    auto fake = std::make_unique<FakeAudio>(t.clock, events);
    audio = fake.get();
    app.keyerPorts.audio = std::move(fake);
    app.keyerPorts.ptt = [this](bool on) { events.push_back(on ? "ptt on" : "ptt off"); };
    for (std::string_view file : {"CQ.WAV", "TU.WAV"})
      platform::CreateEmptyFile(std::string(file), "test");
    keys.Type(kHeaderForm).Press(kKeyEsc).Press(kKeyEsc);
  }
  // Runs the logger until the script is used up; false when it ended another way.
  bool Run() {
    try {
      RunLogger(app, "TEST");
    } catch (const platform::ScriptExhausted&) {
      return true;
    } catch (const ProgramEnd&) {
      return false;
    }
    return false;
  }
  std::string Status() {
    return test::RowText(app, screens::kKeyerStatusRow, screens::kKeyerStatusColumn,
                         screens::kKeyerStatusColumn + 9);
  }
  // The notice row from its first column, without the blanks after it.
  std::string Notice() {
    std::string text = test::RowText(app, 19, 14, 50);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::string CallField() { return test::RowText(app, 7, 15, 28); }

  test::TestApp t;
  App& app = t.app;
  platform::HeadlessTerminal& keys = t.terminal;
  Events events;
  FakeAudio* audio = nullptr;
};

TEST_F(KeyerRun, F1KeysTheTransmitterWhileTheCqPlays) {
  keys.Press(kF1).Wait(1000);
  Run();
  EXPECT_EQ(Status(), " TX CQ ═══");
  // The end of the run (the key script) releases the transmitter as every way out does.
  EXPECT_EQ(events, (Events{"ptt on", "play CQ.WAV", "stop", "ptt off"}));
}

TEST_F(KeyerRun, TheTransmitterIsReleasedWhenTheMessageEnds) {
  keys.Press(kF1).Wait(2500);
  Run();
  EXPECT_EQ(events, (Events{"ptt on", "play CQ.WAV", "end", "ptt off"}));
  EXPECT_EQ(Status(), "══════════");
}

// A runner types the serial while the exchange plays: the message plays out, and the keys
// go into the field; another message key plays its message in place of the one that plays.
TEST_F(KeyerRun, KeysTypedWhileAMessagePlaysGoIntoTheFieldAndTheMessagePlaysOut) {
  platform::CreateEmptyFile("EXCH.WAV", "test");
  keys.Press(kF2).Wait(300).Type("k").Press(kKeyEnter).Type("5").Press(platform::kKeySpace);
  keys.Wait(2500).Press(kF2).Wait(300).Press(kF1).Wait(2500);
  Run();
  EXPECT_EQ(events, (Events{"ptt on", "play EXCH.WAV", "end", "ptt off", "ptt on", "play EXCH.WAV",
                            "stop", "ptt off", "ptt on", "play CQ.WAV", "end", "ptt off"}));
  EXPECT_EQ(CallField(), "K             ");
  EXPECT_EQ(Status(), "══════════");
}

// Esc in steps: the first only stops the message (and the repeat), the next clears the typed
// call, the one after wipes the rest of the new line.
TEST_F(KeyerRun, TheFirstEscOnlyStopsTheMessage) {
  app.keyer.repeatSeconds = 2;
  keys.Type("s52bb").Press(platform::kKeySpace).Type("123").Press(kF1).Wait(300);
  keys.Press(kKeyEsc).Wait(8000);
  Run();
  EXPECT_EQ(events, (Events{"ptt on", "play CQ.WAV", "stop", "ptt off"}));
  EXPECT_EQ(CallField(), "S52BB         ");
  EXPECT_EQ(app.log.Current().numberReceived.str(), "123");
}

TEST_F(KeyerRun, EscInAnotherFieldClearsTheCallAndGoesBackToIt) {
  keys.Type("s52bb").Press(platform::kKeySpace).Type("123").Press(kKeyEsc);
  keys.Type("k").Press(kKeyEnter);
  Run();
  EXPECT_EQ(CallField(), "K             ");
  EXPECT_EQ(app.log.Current().numberReceived.str(), "123") << "the number stays";
}

TEST_F(KeyerRun, EscInTheCallFieldClearsTheCallThenWipesTheLine) {
  keys.Type("s52bb").Press(platform::kKeySpace).Type("123").Press(platform::kKeySpace);
  keys.Press(kKeyEsc).Press(kKeyEsc);
  Run();
  EXPECT_EQ(CallField(), "              ");
  EXPECT_TRUE(app.log.Current().numberReceived.empty());
  EXPECT_EQ(test::RowText(app, 7, 37, 40), "    ");
}

// Esc never changes a saved contact.
TEST_F(KeyerRun, EscLeavesASavedContactAsItIs) {
  keys.Type("s52bb").Press(platform::kKeySpace).Type("123").Press(kKeyEnter).Type("kb\r");
  keys.Press(platform::key::kUp).Press(kKeyEsc).Press(kKeyEsc);
  Run();
  EXPECT_EQ(app.log.Slot(1).call.str(), "S52BB");
  EXPECT_EQ(app.log.Slot(1).numberReceived.str(), "123");
  EXPECT_EQ(CallField(), "S52BB         ");
}

TEST_F(KeyerRun, AMessageWithoutSoundNeverKeysTheTransmitter) {
  audio->silent.insert("CQ.WAV");
  keys.Press(kF1).Wait(500).Type("dl");
  Run();
  EXPECT_EQ(events, Events{});
  EXPECT_EQ(Notice(), " NO SOUND IN CQ.WAV");
  EXPECT_EQ(CallField(), "DL            ") << "typing goes on";
}

TEST_F(KeyerRun, AMissingFileGivesANoticeAndNothingElse) {
  keys.Press(ExtendedKey(scan::kF1 + 3)).Type("dl");
  Run();
  EXPECT_EQ(events, Events{});
  EXPECT_EQ(Notice(), " NO MESSAGE FILE MYCALL.WAV");
  EXPECT_EQ(CallField(), "DL            ") << "typing goes on";
}

TEST_F(KeyerRun, ADeviceThatFailsGivesItsNoticeAndReleasesTheTransmitter) {
  audio->error = "NO SOUND DEVICE hw:7";
  keys.Press(kF1).Wait(200);
  Run();
  EXPECT_EQ(events, (Events{"ptt on", "play CQ.WAV", "end", "ptt off"}));
  EXPECT_EQ(Notice(), " SOUND: NO SOUND DEVICE hw:7");
}

// A shorter notice leaves nothing of a longer one before it; a device's name keeps its case.
TEST_F(KeyerRun, ANoticeClearsWhatTheLongerOneBeforeItLeft) {
  audio->error = "NO SOUND DEVICE hw:CARD=Pro";
  keys.Press(kF1).Wait(2500);
  keys.Press(ExtendedKey(scan::kF1 + 3));
  Run();
  EXPECT_EQ(Notice(), " NO MESSAGE FILE MYCALL.WAV");
  // Past the notice's blank the check area's blank (blue) is back up to the old notice's end.
  EXPECT_EQ(test::AttrAt(app, 14 + 28, 19) >> 4, console::kBlue);
  EXPECT_EQ(test::AttrAt(app, 14 + 35, 19) >> 4, console::kBlue);
}

TEST_F(KeyerRun, TheRepeatShowsItsCountdownAfterEachCq) {
  app.keyer.repeatSeconds = 3;
  keys.Press(kF1).Wait(2000 + 1500);
  Run();
  EXPECT_EQ(Status(), " CQ IN 2 ═");
}

TEST_F(KeyerRun, TheRepeatCallsCqAgainAfterItsPause) {
  app.keyer.repeatSeconds = 3;
  keys.Press(kF1).Wait(2000 + 3100);
  Run();
  EXPECT_EQ(Status(), " TX CQ ═══");
  EXPECT_EQ(events, (Events{"ptt on", "play CQ.WAV", "end", "ptt off", "ptt on", "play CQ.WAV",
                            "stop", "ptt off"}));
}

TEST_F(KeyerRun, TheRepeatGoesOnThroughABrowseKeyAndEndsWithATypedCall) {
  app.keyer.repeatSeconds = 3;
  // The browse key comes while the second CQ plays and the call while the third plays: each
  // CQ plays out, and the call ends the repeat.
  keys.Press(kF1).Wait(2000 + 3100).Press(platform::key::kUp).Wait(3100 + 2000);
  keys.Type("s5").Wait(20000);
  Run();
  EXPECT_EQ(std::count(events.begin(), events.end(), "play CQ.WAV"), 3);
  EXPECT_EQ(std::count(events.begin(), events.end(), "stop"), 0);
  EXPECT_EQ(events.back(), "ptt off");
  EXPECT_EQ(Status(), "══════════");
}

TEST_F(KeyerRun, EscEndsTheRepeatInItsPause) {
  app.keyer.repeatSeconds = 2;
  keys.Press(kF1).Wait(2500).Press(kKeyEsc).Wait(10000);
  Run();
  EXPECT_EQ(events, (Events{"ptt on", "play CQ.WAV", "end", "ptt off"}));
  EXPECT_EQ(Status(), "══════════");
}

// Whatever takes the keyboard (the quit question, the help page, the screen saver) ends the
// repeat and stops the message as it opens: nothing goes out behind it.
TEST_F(KeyerRun, APopupOrTheSaverStopsTheMessageAndEndsTheRepeat) {
  const struct {
    const char* what;
    platform::KeyCode key;
  } cases[] = {{"the quit question", platform::key::kAltX},
               {"the help page", ExtendedKey(scan::kAltH)},
               {"the screen saver", ExtendedKey(scan::kAltM)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestApp run;
    Events heard;
    run.app.freeMemory = 1'000'000;
    run.app.keyerPorts.audio = std::make_unique<FakeAudio>(run.clock, heard);
    run.app.keyerPorts.ptt = [&heard](bool on) { heard.push_back(on ? "ptt on" : "ptt off"); };
    run.app.keyer.repeatSeconds = 1;
    run.terminal.Type(kHeaderForm).Press(kKeyEsc).Press(kKeyEsc);
    run.terminal.Press(kF1).Wait(300).Press(c.key).Wait(20000);
    EXPECT_THROW(RunLogger(run.app, "TEST"), platform::ScriptExhausted);
    EXPECT_EQ(heard, (Events{"ptt on", "play CQ.WAV", "stop", "ptt off"}));
    EXPECT_FALSE(run.app.keyer.repeating);
  }
}

// Up to twelve messages: Shift-F1 to Shift-F8 play MSG5.WAV to MSG12.WAV, and REC12 and
// PLAY12 reach the last of them.
TEST_F(KeyerRun, ShiftFunctionKeysPlayTheMessagesAfterTheFirstFour) {
  platform::CreateEmptyFile("MSG5.WAV", "test");
  platform::CreateEmptyFile("MSG12.WAV", "test");
  keys.Press(ExtendedKey(scan::kShiftF1)).Wait(2500);
  keys.Press(ExtendedKey(scan::kShiftF1 + 7)).Wait(300);
  Run();
  EXPECT_EQ(events, (Events{"ptt on", "play MSG5.WAV", "end", "ptt off", "ptt on", "play MSG12.WAV",
                            "stop", "ptt off"}));
  EXPECT_EQ(Status(), " TX MSG12 ");
}

class EnterSendsRun : public KeyerRun {
 protected:
  void SetUp() override {
    KeyerRun::SetUp();
    app.keyer.enterSends = true;
    platform::CreateEmptyFile("EXCH.WAV", "test");
  }
};

TEST_F(EnterSendsRun, EnterOnTheEmptyCallFieldCallsCqAndStaysThere) {
  keys.Press(kKeyEnter).Wait(300).Type("s5");
  Run();
  EXPECT_EQ(events, (Events{"ptt on", "play CQ.WAV", "stop", "ptt off"}));
  EXPECT_EQ(CallField(), "S5            ") << "still in the call field";
}

// The runner's contact: Enter on the call plays the exchange and goes to the number; Enter on
// the last field saves and plays the thanks, which the next call typed does not cut.
TEST_F(EnterSendsRun, EnterPlaysTheExchangeThenTheThanksAsTheContactIsSaved) {
  keys.Type("s52bb\r").Wait(300).Type("123\rkb\r").Wait(300).Type("s5");
  Run();
  EXPECT_EQ(events, (Events{"ptt on", "play EXCH.WAV", "stop", "ptt off", "ptt on", "play TU.WAV",
                            "stop", "ptt off"}));
  ASSERT_EQ(app.log.nextIndex, 2);
  EXPECT_EQ(app.log.Slot(1).numberReceived.str(), "123");
  EXPECT_EQ(app.log.Slot(1).rstReceived.str(), "59");
  EXPECT_EQ(test::RowText(app, 8, 15, 28), "S5            ") << "the next line";
  EXPECT_EQ(Status(), " TX TU ═══");
}

// Completing a saved contact again (a correction) plays nothing.
TEST_F(EnterSendsRun, EnterOnASavedContactPlaysNothing) {
  keys.Type("s52bb\r").Wait(2500).Type("123\rkb\r").Wait(2500);
  keys.Press(platform::key::kUp).Type("\r\r\r\r\r").Wait(2500);
  Run();
  EXPECT_EQ(events, (Events{"ptt on", "play EXCH.WAV", "end", "ptt off", "ptt on", "play TU.WAV",
                            "end", "ptt off"}));
  EXPECT_EQ(app.log.nextIndex, 2);
}

TEST_F(KeyerRun, QuittingInTheMiddleOfAMessageReleasesTheTransmitter) {
  keys.Press(kF1).Wait(300).Press(platform::key::kAltX).Type("y");
  EXPECT_FALSE(Run());
  EXPECT_EQ(events, (Events{"ptt on", "play CQ.WAV", "stop", "ptt off"}));
}

TEST_F(KeyerRun, ReleaseTransmitterStopsTheSoundAndSwitchesOffOnce) {
  keys.Press(kF1).Wait(300);
  Run();
  ReleaseTransmitter(app);
  EXPECT_EQ(events, (Events{"ptt on", "play CQ.WAV", "stop", "ptt off"}));
  app.keyerPorts.ptt = [](bool) { throw std::runtime_error("radio gone"); };
  app.keyerPorts.pttOn = true;
  ReleaseTransmitter(app);  // never throws on the way out
  EXPECT_FALSE(app.keyerPorts.pttOn);
}

// The radio confirms PTT a while after F1: the message starts only then, with the lead.
TEST_F(KeyerRun, TheMessagePlaysOnlyOnceTheRadioConfirmedPtt) {
  // The radio confirms a second after it was first asked (at F1).
  int64_t askedAt = -1;
  app.keyerPorts.pttState = [&] {
    const int64_t now = t.clock.MonotonicMicros();
    if (askedAt < 0) askedAt = now;
    return now >= askedAt + 1'000'000 ? platform::PttState::On : platform::PttState::Waiting;
  };
  app.keyerPorts.pttDelayMs = 120;
  keys.Press(kF1).Wait(1500);
  Run();
  EXPECT_EQ(events, (Events{"ptt on", "play CQ.WAV", "stop", "ptt off"}));
  ASSERT_GE(askedAt, 0);
  EXPECT_GE(audio->lastPlayMicros, askedAt + 1'000'000);
  EXPECT_EQ(audio->lastLeadMs, 120);
}

TEST_F(KeyerRun, NothingPlaysWhileTheRadioHasNotConfirmedPtt) {
  app.keyerPorts.pttState = [] { return platform::PttState::Waiting; };
  keys.Press(kF1).Wait(3000);
  Run();
  EXPECT_EQ(events, (Events{"ptt on", "ptt off"}));
}

// A radio that refuses PTT or does not answer: told at once, nothing plays, the transmitter
// switch is off again and the CQ repeat ends.
// The radio keys for a later message: the notice that it would not is cleared; a notice of
// something else stays.
TEST_F(KeyerRun, ThePttNoticeIsClearedOnceTheRadioKeys) {
  // The radio refuses the first F1 and keys for the second.
  int asked = 0;
  app.keyerPorts.ptt = [&](bool on) {
    events.push_back(on ? "ptt on" : "ptt off");
    if (on) ++asked;
  };
  app.keyerPorts.pttState = [&] {
    return asked < 2 ? platform::PttState::Refused : platform::PttState::On;
  };
  keys.Press(kF1).Wait(300).Type("s5");
  keys.Press(kF1).Wait(300);
  Run();
  EXPECT_EQ(events, (Events{"ptt on", "ptt off", "ptt on", "play CQ.WAV", "stop", "ptt off"}));
  EXPECT_EQ(Notice(), "") << "cleared by the CQ that went out";
  EXPECT_EQ(Status(), " TX CQ ═══");
}

TEST_F(KeyerRun, PttTheRadioWillNotKeyIsToldAndNothingPlays) {
  struct Case {
    platform::PttState state;
    std::string notice;
  } cases[] = {{platform::PttState::Refused, " PTT REFUSED BY THE RADIO"},
               {platform::PttState::NoAnswer, " PTT: THE RADIO DOES NOT ANSWER"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    // Each case on a new log, with the message file.
    std::filesystem::remove("TEST.LOG");
    std::filesystem::remove("TEST.PAR");
    test::TestApp fresh;
    Events seen;
    fresh.app.freeMemory = 1'000'000;
    fresh.app.keyerPorts.audio = std::make_unique<FakeAudio>(fresh.clock, seen);
    fresh.app.keyerPorts.ptt = [&](bool on) { seen.push_back(on ? "ptt on" : "ptt off"); };
    fresh.app.keyerPorts.pttState = [&] { return c.state; };
    fresh.app.keyer.repeatSeconds = 2;
    fresh.terminal.Type(kHeaderForm).Press(kKeyEsc).Press(kKeyEsc).Press(kF1).Wait(6000);
    try {
      RunLogger(fresh.app, "TEST");
    } catch (const platform::ScriptExhausted&) {
    }
    EXPECT_EQ(seen, (Events{"ptt on", "ptt off"}));
    std::string notice = test::RowText(fresh.app, 19, 14, 50);
    EXPECT_EQ(notice.substr(0, notice.find_last_not_of(' ') + 1), c.notice);
    EXPECT_EQ(test::RowText(fresh.app, screens::kKeyerStatusRow, screens::kKeyerStatusColumn,
                            screens::kKeyerStatusColumn + 9),
              "══════════");
  }
}

// Without PTT (the radio keys itself by VOX) the message plays at once, without a lead.
TEST_F(KeyerRun, WithVoxTheMessagePlaysAtOnce) {
  app.keyerPorts.ptt = nullptr;
  keys.Press(kF1).Wait(300);
  Run();
  EXPECT_EQ(events, (Events{"play CQ.WAV", "stop"}));
  EXPECT_EQ(audio->lastLeadMs, 0);
  EXPECT_EQ(Status(), " TX CQ ═══");
}

TEST_F(KeyerRun, PlayLetsTheOperatorHearAMessageWithoutKeyingTheRadio) {
  keys.Type("play3\r").Wait(500);
  Run();
  EXPECT_EQ(events, (Events{"play TU.WAV", "stop"}));
  EXPECT_EQ(Status(), " PLAY TU ═");
  EXPECT_EQ(CallField(), "              ") << "a command leaves the call field empty";
}

TEST_F(KeyerRun, RecShowsThatItRecordsAndForHowLong) {
  std::string screen;
  audio->onStop = [&] { screen = test::ScreenText(app); };
  keys.Type("rec1\r").Wait(4200).Type("x");
  Run();
  EXPECT_NE(screen.find(" RECORDING "), std::string::npos) << screen;
  EXPECT_NE(screen.find("Recording  0:04"), std::string::npos) << screen;
}

TEST_F(KeyerRun, RecReplacesTheFileWholeWhenAKeyEndsIt) {
  audio->recording = "RIFF-new-message";
  keys.Type("rec1\r").Wait(4200).Type("x").Wait(100).Type("k");
  Run();
  EXPECT_EQ(events, (Events{"record", "stop"}));
  EXPECT_EQ(test::ReadFileBytes(dir / "CQ.WAV"), "RIFF-new-message");
  EXPECT_EQ(Notice(), " RECORDED CQ.WAV 4 S");
  EXPECT_EQ(test::ScreenText(app).find(" RECORDING "), std::string::npos);
  EXPECT_EQ(CallField(), "K             ") << "the key that stopped it is not typed";
}

// A message file that is a link (it may be, to be played) or a FIFO is not written through,
// and the run goes on.
TEST_F(KeyerRun, ARecordingThatCannotBeWrittenIsToldAndTheRunGoesOn) {
  std::filesystem::create_directory(dir / "shared");
  test::WriteFileBytes(dir / "shared" / "CQ.WAV", "RIFF-shared");
  std::filesystem::remove(dir / "CQ.WAV");
  std::filesystem::create_symlink(dir / "shared" / "CQ.WAV", dir / "CQ.WAV");
  audio->recording = "RIFF-new-message";
  keys.Type("rec1\r").Wait(4200).Type("x").Wait(100).Type("k");
  Run();
  EXPECT_EQ(Notice(), " CQ.WAV CANNOT BE WRITTEN");
  EXPECT_EQ(test::ReadFileBytes(dir / "shared" / "CQ.WAV"), "RIFF-shared");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "CQ.WAV"));
  EXPECT_EQ(CallField(), "K             ") << "typing goes on";
}

TEST_F(KeyerRun, ARecordingThatFailsLeavesNoFile) {
  audio->error = "NO SOUND DEVICE mic";
  keys.Type("rec2\r").Wait(100);
  Run();
  EXPECT_FALSE(platform::FileExists("EXCH.WAV"));
  EXPECT_EQ(Notice(), " SOUND: NO SOUND DEVICE mic");
}

const platform::KeyCode kShorter = ExtendedKey(scan::kAltComma),
                        kLonger = ExtendedKey(scan::kAltPeriod);

// The CQ repeat's pause at the right end of the log frame's bottom line.
std::string PauseShown(const App& app) {
  return test::RowText(app, screens::kKeyerStatusRow, screens::kCqPauseColumn,
                       screens::kCqPauseColumn + screens::kCqPauseWidth - 1);
}

TEST_F(KeyerRun, PauseKeysLengthenTheRepeatWithoutStoppingTheCq) {
  app.keyer.repeatSeconds = 3;
  // Two seconds longer while the CQ plays: it plays out, the next follows 5 s after its end.
  keys.Press(kF1).Wait(500).Press(kLonger).Press(kLonger).Wait(1500 + 4500);
  Run();
  EXPECT_EQ(events, (Events{"ptt on", "play CQ.WAV", "end", "ptt off"}));
  EXPECT_EQ(Status(), " CQ IN 1 ═");
  EXPECT_EQ(PauseShown(app), "════ REPEAT 5 S ");
  EXPECT_EQ(app.keyer.repeatSeconds, 5);
}

TEST_F(KeyerRun, PauseKeysShortenARunningCountdownAndDownToOffEndTheRepeat) {
  app.keyer.repeatSeconds = 2;
  // In the pause after the first CQ (ended at 2.0 s), 1 s shorter: the next CQ comes at 3.0 s.
  keys.Press(kF1).Wait(2500).Press(kShorter).Wait(600);
  // Then off while that CQ plays: it plays out and no other follows.
  keys.Press(kShorter).Wait(10000);
  Run();
  EXPECT_EQ(events, (Events{"ptt on", "play CQ.WAV", "end", "ptt off", "ptt on", "play CQ.WAV",
                            "end", "ptt off"}));
  EXPECT_EQ(PauseShown(app), "════ REPEAT OFF ");
  EXPECT_EQ(Status(), "══════════");
  EXPECT_EQ(CallField(), "              ") << "the pause keys type nothing";
}

TEST_F(KeyerRun, WithoutARepeatThePausePlaceIsTheFrameLine) {
  keys.Press(kF1).Wait(2500);
  Run();
  std::string frameLine;
  for (int i = 0; i < screens::kCqPauseWidth; ++i) frameLine += "═";
  EXPECT_EQ(PauseShown(app), frameLine);
}

TEST_F(KeyerRun, APauseKeySwitchesTheRepeatOnFromAnyField) {
  // In the report field: a pause of 1 s, then F1 calls CQ again after each one.
  keys.Type("\r").Press(kLonger).Press(kF1).Wait(2000 + 1000 + 100);
  Run();
  EXPECT_EQ(std::count(events.begin(), events.end(), "play CQ.WAV"), 2);
  EXPECT_EQ(PauseShown(app), "════ REPEAT 1 S ");
}

const platform::KeyCode kAltQ = ExtendedKey(scan::kAltQ);

TEST_F(KeyerRun, AltQTakesTheRadioBackToWhereF1LastCalledCqOnTheBand) {
  platform::FakeRadio radio;
  radio.Answer(3'650'000, "LSB");
  app.rig.radio = &radio;
  keys.Wait(200).Press(kF1).Wait(2500);                  // CQ on 3650 kHz
  keys.Type("3712\r").Wait(200).Press(kAltQ).Wait(200);  // tuned away, and back
  keys.Type("7085\r").Wait(200).Press(kF1).Wait(2500);   // on 40 m: CQ on 7085 kHz
  keys.Type("7130\r").Wait(200).Press(kAltQ).Wait(200);  // 40 m's own CQ frequency
  keys.Type("3600\r").Wait(200).Press(kAltQ).Wait(200);  // 80 m kept 3650 kHz
  Run();
  EXPECT_EQ(radio.Tunes(), (std::vector<int64_t>{3'712'000, 3'650'000, 7'085'000, 7'130'000,
                                                 7'085'000, 3'600'000, 3'650'000}));
  EXPECT_EQ(app.slot.currentBand, 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "play CQ.WAV"), 2);
}

TEST_F(KeyerRun, AltQBeforeAnyCqOnTheBandSaysSoAndTunesNothing) {
  platform::FakeRadio radio;
  radio.Answer(7'085'000, "LSB");
  app.rig.radio = &radio;
  // A CQ on 80 m does not count for 40 m.
  keys.Type("3650\r").Wait(200).Press(kF1).Wait(2500).Type("7085\r").Wait(200);
  keys.Press(kAltQ).Wait(200);
  Run();
  EXPECT_EQ(radio.Tunes(), (std::vector<int64_t>{3'650'000, 7'085'000}));
  EXPECT_EQ(Notice(), " NO CQ FREQUENCY ON 40 M YET");
  EXPECT_EQ(CallField(), "              ");
}

// Without a radio nothing is tuned, and the operator is told why the key did nothing.
TEST_F(KeyerRun, AltQWithoutRigControlSaysSoAndTheFieldGoesOn) {
  keys.Press(kF1).Wait(2500).Type("dl").Press(kAltQ).Type("1");
  Run();
  EXPECT_EQ(Notice(), " ALT-Q: NO RIG CONTROL");
  EXPECT_EQ(CallField(), "DL1           ") << "the call field goes on";
}

}  // namespace
}  // namespace kal::control
