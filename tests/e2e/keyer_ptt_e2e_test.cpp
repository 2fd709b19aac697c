// The voice keyer keys the transmitter through the radio: the real binary with hamlib's dummy
// radio behind rigctld on the loopback address and the sound on ALSA's file plugin. PTT is
// read from outside with rigctl while a message plays, after it ends, after a key stopped
// it, and after a signal ended the logger in the middle of one.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <string>

#include "e2e/reliability_support.h"
#include "e2e/sound_fixture.h"
#include "rigctld_process.h"
#include "rigctld_proxy.h"

namespace kal::e2e {
namespace {

using reliability::kRecord;
using reliability::kWaitMs;
using reliability::ReadBytes;
using reliability::SizeOf;
using reliability::WriteBytes;

constexpr std::string_view kF1 = "\x1bOP";
constexpr std::string_view kRight = "\x1b[C";
constexpr std::string_view kUp = "\x1b[A", kDown = "\x1b[B", kAltF8 = "\x1b[19;3~";
constexpr uint32_t kRate = 8000;
// Far longer than any wait of these tests: such a message only ends when it is stopped.
constexpr size_t kLongMessageSeconds = 60;
constexpr size_t kDistrictAt = 48;  // the district's length byte in a record
constexpr int kDefaultLeadMs = 50;

// The lead before a message: ms milliseconds of 16-bit mono silence at the test's rate.
std::string Silence(int ms) {
  return std::string(static_cast<size_t>(kRate) * static_cast<size_t>(ms) / 1000 * 2, '\0');
}

class KeyerPttE2e : public ::testing::Test {
 protected:
  // A log with one contact, its header written; the dummy radio on 80 m.
  void SetUp() override {
    ASSERT_TRUE(test::Accepts(rigctld.Port())) << "rigctld did not start";
    ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "F 3650000"));
    ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "M LSB 2400"));
    WriteBytes(dir / "asound.conf", FilePluginConfig(dir / "played.raw", dir / "in.raw"));
    WriteBytes(dir / "TEST.PAR", reliability::ParameterFile(/*dbaseOn=*/false));
    WriteBytes(dir / "TEST.LOG", reliability::Record(1, "YU1AA"));
  }

  // Starts the logger with rig control through rigctld (or the address given), CQ.WAV
  // holding the samples, and stops at the new line once the radio answers.
  void Start(const std::string& cq, std::vector<std::string> options = {},
             std::string address = {}) {
    ASSERT_NO_FATAL_FAILURE(Launch(cq, std::move(options), std::move(address)));
    ASSERT_TRUE(logger.Open()) << logger.Screen();
    ASSERT_TRUE(tmux().WaitForText("3650.0 kHz LSB", kWaitMs)) << logger.Screen();
    ASSERT_EQ(Ptt(), "0");
    // A key between the Esc that closed the dialog and F1, which would otherwise be Alt-F1.
    tmux().Send(kRight);
  }
  // Starts the logger so, up to its start-up help page.
  void Launch(const std::string& cq, std::vector<std::string> options, std::string address) {
    WriteBytes(dir / "CQ.WAV", Wav(cq, kRate));
    options.insert(options.end(),
                   {"--rigctld", address.empty() ? rigctld.Address() : address, "TEST"});
    e2e::Launch launch{KALDERON_BINARY,
                       options,
                       {{"TERM", "tmux-256color"},
                        {"LANG", "C.UTF-8"},
                        {"ALSA_CONFIG_PATH", (dir / "asound.conf").string()}}};
    launch.workingDir = dir.path().string();
    ASSERT_TRUE(logger.tmux.Start(launch));
    ASSERT_TRUE(tmux().WaitForText("H E L P", kWaitMs)) << logger.Screen();
  }
  // F1, and the transmitter keyed for the CQ.
  void CallCq() {
    tmux().Send(kF1);
    ASSERT_TRUE(WaitForPtt("1")) << "PTT never went on. " << logger.Screen();
  }

  PtyHarness& tmux() { return logger.tmux; }
  std::string Ptt() { return test::Rigctl(rigctld.Address(), "t"); }
  bool WaitForPtt(const std::string& state) {
    return test::WaitUntil([&] { return Ptt() == state; }, kWaitMs);
  }
  // The screen's last row, trailing blanks left off.
  std::string BottomRow() {
    std::string screen = logger.Screen();
    while (!screen.empty() && (screen.back() == '\n' || screen.back() == ' ')) screen.pop_back();
    return screen.substr(screen.rfind('\n') + 1);
  }
  bool Shows(std::string_view text) { return logger.Screen().find(text) != std::string::npos; }
  size_t PlayedSize() { return SizeOf(dir / "played.raw"); }

  test::Rigctld rigctld{test::FreeLoopbackPort()};
  reliability::ScratchDir dir;
  reliability::Logger logger;
};

TEST_F(KeyerPttE2e, PttIsOnWhileTheMessagePlaysAndGoesOffWhenItHasEnded) {
  const std::string cq = Samples(kRate * 5, 1);
  ASSERT_NO_FATAL_FAILURE(Start(cq));
  ASSERT_NO_FATAL_FAILURE(CallCq());
  // The screen is read after PTT was: the CQ still played when PTT was seen on.
  EXPECT_TRUE(Shows("TX CQ")) << logger.Screen();

  ASSERT_TRUE(WaitForPtt("0")) << "PTT stayed on after the message. " << logger.Screen();
  EXPECT_TRUE(tmux().WaitForTextGone("TX CQ", kWaitMs)) << logger.Screen();
  ASSERT_TRUE(reliability::WaitUntil([&] { return PlayedSize() >= cq.size(); })) << PlayedSize();
  EXPECT_EQ(ReadBytes(dir / "played.raw"), Silence(kDefaultLeadMs) + cq)
      << "the lead, then the whole message, once";
  EXPECT_EQ(Ptt(), "0");
}

TEST_F(KeyerPttE2e, TheMessageStartsThePttDelayAfterPtt) {
  const std::string cq = Samples(kRate / 2, 4);
  ASSERT_NO_FATAL_FAILURE(Start(cq, {"--ptt-delay", "240"}));
  ASSERT_NO_FATAL_FAILURE(CallCq());
  ASSERT_TRUE(WaitForPtt("0")) << logger.Screen();
  const std::string played = Silence(240) + cq;
  ASSERT_TRUE(reliability::WaitUntil([&] { return PlayedSize() >= played.size(); }));
  EXPECT_EQ(ReadBytes(dir / "played.raw"), played);
}

// rigctld refuses PTT (RPRT -1, as a radio that cannot transmit there): the operator is told
// at once, nothing plays and the status shows no transmission.
TEST_F(KeyerPttE2e, PttRefusedByTheRadioIsToldAndNothingPlays) {
  test::RigctldProxy proxy(rigctld.Port());
  proxy.Set({[](const std::string& line) { return line.rfind("T ", 0) == 0; }, false,
             std::string("RPRT -1\n")});
  const std::string cq = Samples(kRate * 5, 5);
  ASSERT_NO_FATAL_FAILURE(Start(cq, {}, proxy.Address()));
  tmux().Send(kF1);
  ASSERT_TRUE(tmux().WaitForText("PTT REFUSED BY THE RADIO", kWaitMs)) << logger.Screen();
  EXPECT_FALSE(Shows("TX CQ")) << logger.Screen();
  EXPECT_EQ(Ptt(), "0");
  // Typing goes on, and the sound device was never opened for the message.
  tmux().Send("k");
  ASSERT_TRUE(tmux().WaitForText("2       K  ", kWaitMs)) << logger.Screen();
  EXPECT_EQ(PlayedSize(), 0u);
}

// A key typed while the message plays goes into the field and the transmitter stays keyed;
// only Esc stops the message, and PTT goes off at once.
TEST_F(KeyerPttE2e, ATypedKeyLeavesTheMessageOnTheAirAndEscStopsIt) {
  const std::string cq = Samples(kRate * kLongMessageSeconds, 2);
  ASSERT_NO_FATAL_FAILURE(Start(cq));
  ASSERT_NO_FATAL_FAILURE(CallCq());
  ASSERT_TRUE(tmux().WaitForText("TX CQ", kWaitMs)) << logger.Screen();

  tmux().Send("k");
  ASSERT_TRUE(tmux().WaitForText("2       K  ", kWaitMs))
      << "the key is typed. " << logger.Screen();
  EXPECT_EQ(Ptt(), "1") << "the key stopped the message";
  EXPECT_TRUE(Shows("TX CQ")) << logger.Screen();

  tmux().Send("\x1b");
  ASSERT_TRUE(WaitForPtt("0")) << "PTT stayed on after Esc. " << logger.Screen();
  EXPECT_LT(PlayedSize(), cq.size()) << "PTT went off only at the message's end";
  EXPECT_TRUE(tmux().WaitForTextGone("TX CQ", kWaitMs)) << logger.Screen();
  EXPECT_TRUE(Shows("2       K  ")) << "the first Esc only stops. " << logger.Screen();
}

// A run killed in the middle of a message left the transmitter keyed: the next start unkeys
// it, and PTT keyed from outside the program is shown in the rig status until it goes.
TEST_F(KeyerPttE2e, TheStartUnkeysATransmitterLeftKeyedAndPttFromOutsideIsShown) {
  test::Rigctl(rigctld.Address(), "T 1");
  ASSERT_EQ(Ptt(), "1");
  ASSERT_NO_FATAL_FAILURE(Start(Samples(kRate, 6)));  // PTT is 0 once the radio answers
  EXPECT_FALSE(Shows("PTT ON")) << logger.Screen();

  test::Rigctl(rigctld.Address(), "T 1");
  EXPECT_TRUE(tmux().WaitForText("PTT ON", kWaitMs)) << logger.Screen();
  test::Rigctl(rigctld.Address(), "T 0");
  EXPECT_TRUE(tmux().WaitForTextGone("PTT ON", kWaitMs)) << logger.Screen();
  EXPECT_TRUE(tmux().WaitForText("3650.0 kHz LSB", kWaitMs)) << logger.Screen();
}

// PTT keyed from outside while the start-up help page is still up shows on it too, and the
// page's frame comes back when the radio is unkeyed.
TEST_F(KeyerPttE2e, PttFromOutsideIsShownOnTheStartupHelpPage) {
  ASSERT_NO_FATAL_FAILURE(Launch(Samples(kRate, 7), {}, rigctld.Address()));
  ASSERT_TRUE(WaitForPtt("0")) << "the start did not unkey the radio";
  ASSERT_FALSE(Shows("PTT ON")) << logger.Screen();
  test::Rigctl(rigctld.Address(), "T 1");
  EXPECT_TRUE(tmux().WaitForText("PTT ON", kWaitMs)) << logger.Screen();
  EXPECT_TRUE(Shows("H E L P")) << logger.Screen();
  test::Rigctl(rigctld.Address(), "T 0");
  EXPECT_TRUE(tmux().WaitForTextGone("PTT ON", kWaitMs)) << logger.Screen();
  EXPECT_TRUE(
      test::WaitUntil([&] { return BottomRow().ends_with("═══════════════════╝"); }, kWaitMs))
      << "the frame under the alarm. " << logger.Screen();
}

class KeyerPttSignal : public KeyerPttE2e, public ::testing::WithParamInterface<int> {};

// A stop from outside in the middle of a message: PTT is off by the time the process has
// ended, the process ends by the signal, and what the quit saves is saved.
TEST_P(KeyerPttSignal, PttIsOffOnceTheLoggerHasEndedAndTheLogIsSaved) {
  const std::string cq = Samples(kRate * kLongMessageSeconds, 3);
  ASSERT_NO_FATAL_FAILURE(Start(cq));
  // The invalid mark of an old contact, which only the quit writes to the log.
  tmux().Send(kUp);
  ASSERT_TRUE(tmux().WaitForText("YU1AA", kWaitMs)) << logger.Screen();
  tmux().Send(kAltF8);
  ASSERT_TRUE(tmux().WaitForText("■■", kWaitMs)) << logger.Screen();
  tmux().Send(kDown);
  ASSERT_NO_FATAL_FAILURE(CallCq());

  const int pid = tmux().PanePid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, GetParam()), 0);
  EXPECT_EQ(tmux().WaitForExit(kWaitMs), 128 + GetParam()) << logger.Screen();
  EXPECT_EQ(Ptt(), "0") << "the logger ended with the transmitter keyed";
  EXPECT_LT(PlayedSize(), cq.size());
  const std::string log = ReadBytes(dir / "TEST.LOG");
  ASSERT_EQ(log.size(), kRecord);
  EXPECT_EQ(log.substr(kDistrictAt, 4), std::string("\x02\xFE\xFE\0", 4)) << "the mark was lost";
}

// rigctld stands still (SIGSTOP) while a message keys the transmitter, and the logger ends by
// QUIT or by SIGTERM: it says on the terminal that PTT off was not confirmed, and PTT is off
// once rigctld goes on.
class KeyerPttStalledRigctld : public KeyerPttE2e, public ::testing::WithParamInterface<int> {};

TEST_P(KeyerPttStalledRigctld, PttIsOffOnceRigctldGoesOnAfterTheLoggerEnded) {
  const std::string cq = Samples(kRate * kLongMessageSeconds, 4);
  ASSERT_NO_FATAL_FAILURE(Start(cq));
  ASSERT_NO_FATAL_FAILURE(CallCq());
  rigctld.Pause();
  if (GetParam() == 0) {
    tmux().Send("\x1bx");
    ASSERT_TRUE(tmux().WaitForText("Are you sure ?  (Y/N)", kWaitMs)) << logger.Screen();
    tmux().Send("y");
  } else {
    ASSERT_EQ(::kill(tmux().PanePid(), GetParam()), 0);
  }
  EXPECT_EQ(tmux().WaitForExit(kWaitMs), GetParam() == 0 ? 0 : 128 + GetParam());
  EXPECT_TRUE(Shows("the radio did not confirm PTT off")) << logger.Screen();
  rigctld.Resume();
  EXPECT_TRUE(WaitForPtt("0")) << "the transmitter was left keyed";
}

// A crash in the middle of a message, or a signal whose default ends the process: the handler
// that gives the terminal back sends PTT off to rigctld before the process ends by the signal.
class KeyerPttCrash : public KeyerPttE2e, public ::testing::WithParamInterface<int> {};

TEST_P(KeyerPttCrash, PttIsOffOnceTheCrashedLoggerHasEnded) {
  const std::string cq = Samples(kRate * kLongMessageSeconds, 5);
  ASSERT_NO_FATAL_FAILURE(Start(cq));
  ASSERT_NO_FATAL_FAILURE(CallCq());
  ASSERT_EQ(::kill(tmux().PanePid(), GetParam()), 0);
  EXPECT_EQ(tmux().WaitForExit(kWaitMs), 128 + GetParam()) << logger.Screen();
  EXPECT_EQ(Ptt(), "0") << "the crash left the transmitter keyed";
}

INSTANTIATE_TEST_SUITE_P(Crashes, KeyerPttCrash, ::testing::Values(SIGSEGV, SIGABRT, SIGUSR1),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

INSTANTIATE_TEST_SUITE_P(Ends, KeyerPttStalledRigctld, ::testing::Values(0, SIGTERM),
                         [](const auto& p) {
                           return std::string(p.param == 0 ? "QUIT" : sigabbrev_np(p.param));
                         });

INSTANTIATE_TEST_SUITE_P(Signals, KeyerPttSignal,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

}  // namespace
}  // namespace kal::e2e
