// The hamlib radio with hamlib's dummy radio: in the process (model 1) and through rigctld on
// the loopback address, stopped, paused, restarted and replaced by a listener that never
// answers; a serial radio on a pseudo-terminal that stays silent and is unplugged.
#include "platform/radio/hamlib_radio.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <stdlib.h>

#include <memory>
#include <set>

#include "rigctld_process.h"
#include "rigctld_proxy.h"

namespace kal::platform {
namespace {

using test::WaitUntil;

// Yaesu FT-817, whose open on its own settings tries for about 40 s behind a silent port.
constexpr int kFt817Model = 1020;

bool Reads(const Radio& radio, int64_t hz) {
  RadioReading r = radio.Latest();
  return r.state == RadioState::Answering && r.frequencyHz == hz;
}

bool Answers(const Radio& radio) {
  return radio.Latest().state == RadioState::Answering;
}

bool Silent(const Radio& radio) {
  return radio.Latest().state == RadioState::NoAnswer;
}

// A serial port whose radio never answers: the far side of a pseudo-terminal, which nobody
// reads or writes. Unplugging it removes the device, as pulling a USB adapter does.
class SilentSerialPort {
 public:
  SilentSerialPort() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) path_ = ptsname(master_);
  }
  ~SilentSerialPort() { Unplug(); }
  SilentSerialPort(const SilentSerialPort&) = delete;
  SilentSerialPort& operator=(const SilentSerialPort&) = delete;
  const std::string& Path() const { return path_; }
  void Unplug() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  std::string path_;
};

TEST(HamlibRadio, TheDummyRadioIsTunedAndRead) {
  HamlibRadio radio({1, "", 0});
  ASSERT_TRUE(WaitUntil([&] { return radio.Latest().state == RadioState::Answering; }));
  EXPECT_FALSE(radio.Latest().mode.empty());
  radio.Tune(7'085'500);
  EXPECT_EQ(radio.TunesRequested(), 1u);
  ASSERT_TRUE(WaitUntil([&] { return Reads(radio, 7'085'500); }));
  EXPECT_EQ(radio.Latest().tunesDone, 1u);
  radio.Tune(3'650'000);
  ASSERT_TRUE(WaitUntil([&] { return Reads(radio, 3'650'000); }));
  EXPECT_EQ(radio.Latest().tunesDone, 2u);
}

// rigctld's commands as hamlib's network radio sends them: "F ..." tunes, "f" reads.
bool IsCommand(const std::string& line, char command) {
  return !line.empty() && line[0] == command && (line.size() == 1 || line[1] == ' ');
}

// After each tune the reading of the frequency is held in the go-between: a reading taken
// then may not yet count the tune as done, but one that does shows the new frequency.
TEST(HamlibRadio, NoReadingCountsATuneDoneBeforeItShowsTheNewFrequency) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  test::RigctldProxy proxy(rigctld.Port());
  HamlibRadio radio({kRigctldModel, proxy.Address(), 0});
  ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "F 3600000"));
  ASSERT_TRUE(WaitUntil([&] { return Reads(radio, 3'600'000); }));
  for (int64_t hz : {7'050'000, 3'650'000, 7'150'000, 3'600'000}) {
    SCOPED_TRACE(hz);
    auto tuned = std::make_shared<bool>(false);
    proxy.Set({[tuned](const std::string& line) {
                 if (IsCommand(line, 'F')) *tuned = true;
                 return *tuned && IsCommand(line, 'f');
               },
               true,
               {}});
    radio.Tune(hz);
    ASSERT_TRUE(proxy.WaitForHeld());
    const RadioReading held = radio.Latest();
    EXPECT_TRUE(held.tunesDone < radio.TunesRequested() || held.frequencyHz == hz)
        << "a fresh-looking reading at " << held.frequencyHz;
    proxy.Set({});
    proxy.Release();
    ASSERT_TRUE(WaitUntil([&] {
      RadioReading r = radio.Latest();
      return r.frequencyHz == hz && r.tunesDone == radio.TunesRequested();
    }));
  }
}

// A tune sets the lower sideband, the SSB mode of both bands; a mode set on the radio
// afterwards is read as it is.
TEST(HamlibRadio, ATuneSetsLsbAndTheRadiosOwnModeIsReadAfterwards) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "M CW 500"));
  HamlibRadio radio({kRigctldModel, rigctld.Address(), 0});
  ASSERT_TRUE(WaitUntil([&] { return radio.Latest().mode == "CW"; }));
  radio.Tune(7'085'000);
  ASSERT_TRUE(WaitUntil([&] { return Reads(radio, 7'085'000) && radio.Latest().mode == "LSB"; }));
  EXPECT_EQ(test::Rigctl(rigctld.Address(), "m").substr(0, 3), "LSB");
  ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "M USB 2400"));
  EXPECT_TRUE(WaitUntil([&] { return radio.Latest().mode == "USB"; }));
}

TEST(HamlibRadio, PttThroughRigctld) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  HamlibRadio radio({kRigctldModel, rigctld.Address(), 0});
  ASSERT_TRUE(WaitUntil([&] { return radio.Latest().state == RadioState::Answering; }));
  // Nothing keyed: the release returns at once.
  EXPECT_TRUE(radio.ReleasePttNow(0));
  radio.SetPtt(true);
  ASSERT_TRUE(WaitUntil([&] { return test::Rigctl(rigctld.Address(), "t") == "1"; }));
  EXPECT_TRUE(radio.ReleasePttNow(5000));
  EXPECT_EQ(test::Rigctl(rigctld.Address(), "t"), "0");
}

// What the radio said to PTT is in the reading: confirmed on, then refused (RPRT -1).
TEST(HamlibRadio, TheReadingSaysWhetherTheRadioKeyedOrRefusedPtt) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  test::RigctldProxy proxy(rigctld.Port());
  HamlibRadio radio({kRigctldModel, proxy.Address(), 0});
  ASSERT_TRUE(WaitUntil([&] { return radio.Latest().state == RadioState::Answering; }));
  radio.SetPtt(true);
  ASSERT_TRUE(WaitUntil([&] { return radio.Latest().pttDone == radio.PttRequested(); }));
  EXPECT_TRUE(radio.Latest().pttOn);
  EXPECT_FALSE(radio.Latest().pttRefused);
  EXPECT_EQ(test::Rigctl(rigctld.Address(), "t"), "1");

  radio.SetPtt(false);
  ASSERT_TRUE(WaitUntil([&] { return !radio.Latest().pttOn; }));
  proxy.Set({[](const std::string& line) { return IsCommand(line, 'T'); }, false,
             std::string("RPRT -1\n")});
  radio.SetPtt(true);
  ASSERT_TRUE(WaitUntil([&] { return radio.Latest().pttDone == radio.PttRequested(); }));
  EXPECT_TRUE(radio.Latest().pttRefused);
  EXPECT_FALSE(radio.Latest().pttOn);
  EXPECT_EQ(test::Rigctl(rigctld.Address(), "t"), "0");
}

TEST(HamlibRadio, StoppingThePollerReleasesPtt) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  {
    HamlibRadio radio({kRigctldModel, rigctld.Address(), 0});
    // A request to key made while the radio does not answer yet is dropped on purpose.
    ASSERT_TRUE(WaitUntil([&] { return radio.Latest().state == RadioState::Answering; }));
    radio.SetPtt(true);
    ASSERT_TRUE(WaitUntil([&] { return test::Rigctl(rigctld.Address(), "t") == "1"; }));
  }
  EXPECT_EQ(test::Rigctl(rigctld.Address(), "t"), "0");
}

TEST(HamlibRadio, TheRadioFollowsRigctldAndComesBackAfterItWasStopped) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  HamlibRadio radio({kRigctldModel, rigctld.Address(), 0});
  ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "F 7123000"));
  ASSERT_TRUE(WaitUntil([&] { return Reads(radio, 7'123'000); }));

  rigctld.Stop();
  ASSERT_TRUE(WaitUntil([&] { return radio.Latest().state == RadioState::NoAnswer; }));
  EXPECT_EQ(radio.Latest().frequencyHz, 0);

  ASSERT_TRUE(rigctld.Start());
  ASSERT_TRUE(test::RigctlSet(rigctld.Address(), "F 3711000"));
  EXPECT_TRUE(WaitUntil([&] { return Reads(radio, 3'711'000); }));
}

TEST(HamlibRadio, ASilentListenerNeverHoldsUpTheCaller) {
  test::SilentListener silent;
  {
    HamlibRadio radio({kRigctldModel, silent.Address(), 0});
    // The poller hangs in its calls to the listener; every request still returns.
    radio.Tune(7'100'000);
    radio.SetPtt(true);
    EXPECT_NE(radio.Latest().state, RadioState::Answering);
    EXPECT_FALSE(radio.ReleasePttNow(100));
    ASSERT_TRUE(WaitUntil([&] { return radio.Latest().state == RadioState::NoAnswer; }));
  }  // and stopping it returns too
}

// A rigctld that stands still (SIGSTOP) is found again as soon as it goes on: the poller's
// question waits on a connection that rigctld serves first when it goes on.
TEST(HamlibRadio, APausedRigctldIsAnsweredAgainAsSoonAsItGoesOn) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  HamlibRadio radio({kRigctldModel, rigctld.Address(), 0});
  ASSERT_TRUE(WaitUntil([&] { return Answers(radio); }));
  rigctld.Pause();
  ASSERT_TRUE(WaitUntil([&] { return Silent(radio); }));
  EXPECT_EQ(radio.Latest().fault, RadioFault::None);
  rigctld.Resume();
  EXPECT_TRUE(WaitUntil([&] { return Answers(radio); }));
}

// The connections to a port as "local port:TCP state" (the filler's marked with F), for a
// failure's message.
std::string ConnectionsTo(int port, const test::QueueFiller& filler) {
  std::string out;
  for (const test::TcpSocket& s : test::TcpSockets()) {
    if (s.remotePort != port) continue;
    out += std::to_string(s.localPort) + ":" + std::to_string(s.state) +
           (filler.Mine(s.localPort) ? "F " : " ");
  }
  return out;
}

// After a long stop rigctld's queue is full and a connect gets no answer: TCP would resend it
// after 1, 3, 7, 15, 31 s, and the radio came back only at the next of these after rigctld
// went on. Each try is given up after about a second and a fresh one made instead.
TEST(HamlibRadio, ConnectTriesToAStoppedRigctldWithAFullQueueAreFreshEachSecond) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  HamlibRadio radio({kRigctldModel, rigctld.Address(), 0});
  ASSERT_TRUE(WaitUntil([&] { return Answers(radio); }));
  rigctld.Pause();
  test::QueueFiller filler(rigctld.Port());
  ASSERT_TRUE(filler.Full());
  std::set<int> tries;  // the local ports of the poller's connects left unanswered
  const bool fresh = WaitUntil([&] {
    for (const test::TcpSocket& s : test::TcpSockets()) {
      if (s.state == test::kTcpSynSent && s.remotePort == rigctld.Port() &&
          !filler.Mine(s.localPort)) {
        tries.insert(s.localPort);
      }
    }
    return tries.size() >= 2;
  });
  const std::string seen = ConnectionsTo(rigctld.Port(), filler);
  rigctld.Resume();
  EXPECT_TRUE(fresh) << "one connect waited on TCP's back-off; the poller's connects left "
                        "unanswered: "
                     << tries.size() << "; connections to rigctld: " << seen;
  EXPECT_TRUE(WaitUntil([&] { return Answers(radio); }))
      << "connections to rigctld: " << ConnectionsTo(rigctld.Port(), filler);
}

// The transmitter keyed, rigctld stands still and the program ends: PTT off waits in the
// poller's connection and in one of its own, unconfirmed, and is carried out when rigctld
// goes on.
TEST(HamlibRadio, PttOffReachesAPausedRigctldOnceItGoesOnAfterTheProgramEnded) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  {
    HamlibRadio radio({kRigctldModel, rigctld.Address(), 0});
    ASSERT_TRUE(WaitUntil([&] { return Answers(radio); }));
    radio.SetPtt(true);
    ASSERT_TRUE(WaitUntil([&] { return test::Rigctl(rigctld.Address(), "t") == "1"; }));
    rigctld.Pause();
    EXPECT_FALSE(radio.ReleasePttNow(3000)) << "rigctld cannot have confirmed it";
  }
  rigctld.Resume();
  EXPECT_TRUE(WaitUntil([&] { return test::Rigctl(rigctld.Address(), "t") == "0"; }));
}

// A serial radio that never answers: NO ANSWER while the model's own open would still be
// trying (about 40 s behind a silent port), and the port's removal is said.
TEST(HamlibRadio, ASilentSerialRadioShowsNoAnswerSoonAndItsRemovalIsSaid) {
  SilentSerialPort port;
  ASSERT_FALSE(port.Path().empty());
  HamlibRadio radio({kFt817Model, port.Path(), 0});
  ASSERT_TRUE(WaitUntil([&] { return Silent(radio); }));
  EXPECT_EQ(radio.Latest().fault, RadioFault::None);
  port.Unplug();
  EXPECT_TRUE(WaitUntil([&] { return radio.Latest().fault == RadioFault::NoSuchPort; }));
  EXPECT_TRUE(Silent(radio));
}

TEST(HamlibRadio, ARigctldHostThatDoesNotResolveIsSaid) {
  addrinfo* found = nullptr;
  if (getaddrinfo("no-such-host.invalid", nullptr, nullptr, &found) != EAI_NONAME) {
    if (found != nullptr) freeaddrinfo(found);
    GTEST_SKIP() << "the name service gives no clear answer here";
  }
  HamlibRadio radio({kRigctldModel, "no-such-host.invalid:4532", 0});
  EXPECT_TRUE(WaitUntil([&] { return radio.Latest().fault == RadioFault::UnknownHost; }));
  EXPECT_TRUE(Silent(radio));
}

}  // namespace
}  // namespace kal::platform
