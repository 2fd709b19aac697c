// The hamlib radio with hamlib's dummy radio: in the process (model 1) and through rigctld on
// the loopback address, stopped, restarted and replaced by a listener that never answers.
#include "platform/hamlib_radio.h"

#include <gtest/gtest.h>

#include <memory>

#include "rigctld_process.h"
#include "rigctld_proxy.h"

namespace kal::platform {
namespace {

using test::WaitUntil;

bool Reads(const Radio& radio, int64_t hz) {
  RadioReading r = radio.Latest();
  return r.state == RadioState::Answering && r.frequencyHz == hz;
}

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
  test::Rigctl(rigctld.Address(), "F 3600000");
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
  test::Rigctl(rigctld.Address(), "M CW 500");
  HamlibRadio radio({kRigctldModel, rigctld.Address(), 0});
  ASSERT_TRUE(WaitUntil([&] { return radio.Latest().mode == "CW"; }));
  radio.Tune(7'085'000);
  ASSERT_TRUE(WaitUntil([&] { return Reads(radio, 7'085'000) && radio.Latest().mode == "LSB"; }));
  EXPECT_EQ(test::Rigctl(rigctld.Address(), "m").substr(0, 3), "LSB");
  test::Rigctl(rigctld.Address(), "M USB 2400");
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
  test::Rigctl(rigctld.Address(), "F 7123000");
  ASSERT_TRUE(WaitUntil([&] { return Reads(radio, 7'123'000); }));

  rigctld.Stop();
  ASSERT_TRUE(WaitUntil([&] { return radio.Latest().state == RadioState::NoAnswer; }));
  EXPECT_EQ(radio.Latest().frequencyHz, 0);

  ASSERT_TRUE(rigctld.Start());
  test::Rigctl(rigctld.Address(), "F 3711000");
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

}  // namespace
}  // namespace kal::platform
