// rigctld over plain TCP with hamlib's rigctld and its dummy radio on the loopback address:
// the question before hamlib opens, and the PTT release of the way out.
#include "platform/radio/rigctld_link.h"

#include <gtest/gtest.h>

#include <vector>

#include "rigctld_process.h"

namespace kal::platform {
namespace {

TEST(RigctldLink, AddressesSplitIntoHostAndPort) {
  struct Case {
    std::string address, host, port;
  } cases[] = {
      {"127.0.0.1:4532", "127.0.0.1", "4532"},
      {"shack.local:4533", "shack.local", "4533"},
      {"[::1]:4532", "::1", "4532"},
      {"[::1]", "", ""},
      {"nocolon", "", ""},
  };
  for (const Case& c : cases) {
    RigctldEndpoint endpoint = SplitRigctldAddress(c.address);
    EXPECT_EQ(endpoint.host, c.host) << c.address;
    EXPECT_EQ(endpoint.port, c.port) << c.address;
  }
}

TEST(RigctldLink, TheProbeTellsARunningAPausedAndAMissingRigctldApart) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  RigctldProbe probe(rigctld.Address());
  // A rigctld just started may take its time on a loaded machine: waited for, not timed.
  ASSERT_TRUE(test::WaitUntil([&] { return probe.Step(200) == RigctldOutcome::Answered; }));

  rigctld.Pause();
  EXPECT_EQ(probe.Step(200), RigctldOutcome::Silent);
  rigctld.Resume();
  // The question already asked is answered: no new connect is needed.
  EXPECT_TRUE(test::WaitUntil([&] { return probe.Step(200) == RigctldOutcome::Answered; }));

  rigctld.Stop();
  EXPECT_TRUE(test::WaitUntil([&] { return probe.Step(200) == RigctldOutcome::Refused; }));
  test::SilentListener silent;
  RigctldProbe unanswered(silent.Address());
  EXPECT_EQ(unanswered.Step(200), RigctldOutcome::Silent);
}

// A question a paused rigctld's kernel took is kept waiting, however long: each connection
// given up stayed in rigctld's accept queue (it holds 4), which was full after about 15 s, and
// the radio then came back only up to a second after rigctld went on, with a resent or fresh
// connect. One connection, established, is all the probe has to the paused rigctld.
TEST(RigctldLink, TheProbeKeepsOneConnectionToAPausedRigctld) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  RigctldProbe probe(rigctld.Address());
  ASSERT_TRUE(test::WaitUntil([&] { return probe.Step(200) == RigctldOutcome::Answered; }));
  // The connections of the answered questions closed on both sides first (TIME_WAIT), as
  // they would not be once rigctld stands still.
  auto open = [&] {
    std::vector<int> states;
    for (const test::TcpSocket& s : test::TcpSockets()) {
      if (s.remotePort == rigctld.Port() && s.state != test::kTcpTimeWait) {
        states.push_back(s.state);
      }
    }
    return states;
  };
  ASSERT_TRUE(test::WaitUntil([&] { return open().empty(); }));
  rigctld.Pause();
  // Each silent step takes its full second: past the age at which a question the other side
  // never acknowledged is given up.
  for (int step = 0; step < 5; ++step) EXPECT_EQ(probe.Step(1000), RigctldOutcome::Silent);
  EXPECT_EQ(open(), std::vector<int>{test::kTcpEstablished});
  rigctld.Resume();
  EXPECT_EQ(probe.Step(5000), RigctldOutcome::Answered);
}

TEST(RigctldLink, PttOffIsConfirmedByARunningRigctldAndCarriedOutByAPausedOneLater) {
  test::Rigctld rigctld(test::FreeLoopbackPort());
  test::Rigctl(rigctld.Address(), "T 1");
  ASSERT_EQ(test::Rigctl(rigctld.Address(), "t"), "1");
  EXPECT_TRUE(RigctldPttOff(rigctld.Address(), 2000));
  EXPECT_EQ(test::Rigctl(rigctld.Address(), "t"), "0");

  test::Rigctl(rigctld.Address(), "T 1");
  rigctld.Pause();
  EXPECT_FALSE(RigctldPttOff(rigctld.Address(), 300));
  rigctld.Resume();
  EXPECT_TRUE(test::WaitUntil([&] { return test::Rigctl(rigctld.Address(), "t") == "0"; }));
}

TEST(RigctldLink, PttOffIsNotConfirmedWhereNoRigctldAnswers) {
  test::SilentListener silent;
  EXPECT_FALSE(RigctldPttOff(silent.Address(), 300));
  EXPECT_FALSE(RigctldPttOff("127.0.0.1:" + std::to_string(test::FreeLoopbackPort()), 300));
}

}  // namespace
}  // namespace kal::platform
