// SIGTERM in the middle of a message: the run ends through the main flow, which switches the
// transmitter off before the process ends by the signal. The run is a child process on the
// headless terminal with the sound on ALSA's file plugin; the transmitter switch reports to
// the parent through a pipe.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <string>
#include <vector>

#include "control/app.h"
#include "control/run_end.h"
#include "platform/common/signal_events.h"
#include "platform/sound/audio.h"
#include "platform/terminal/keys.h"
#include "test_support.h"

namespace kal::control {
namespace {

constexpr std::string_view kAlsaConfig = R"(pcm.keyertest {
  type file
  slave.pcm { type null }
  file "out.raw"
  format raw
}
)";

void WriteLongCq() {
  std::vector<int16_t> samples(8000 * 60, 1000);
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open("CQ.WAV", SFM_WRITE, &info);
  sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
}

// The child: a whole run that presses F1 and then waits; never returns.
[[noreturn]] void RunChild(int pttFd) {
  alarm(30);  // a child that the signal does not end is ended by the alarm instead
  platform::InstallSignalEvents();
  test::TestApp t;
  t.terminal.FollowStopSignals();
  t.app.freeMemory = 1'000'000;
  t.app.keyerPorts.audio = platform::MakeAlsaAudio({"keyertest", "keyertest"});
  t.app.keyerPorts.ptt = [pttFd](bool on) {
    ssize_t n = write(pttFd, on ? "1" : "0", 1);
    (void)n;
  };
  t.terminal.Type("YU1ABC\rBC\rJOHN\rADDR\r\rB\r\r").Press(platform::kKeyEsc);
  t.terminal.Press(platform::kKeyEsc).Press(platform::ExtendedKey(platform::scan::kF1));
  t.terminal.Wait(INT_MAX);
  RunOutcome end = RunToEnd(t.app, "TEST");
  t.app.keyerPorts.audio.reset();
  if (end.signalNumber != 0) platform::EndAsSignalled(end.signalNumber);
  _exit(99);
}

class KeyerSignal : public test::InTempDir {};

TEST_F(KeyerSignal, SigtermMidMessageSwitchesTheTransmitterOffBeforeTheProgramEnds) {
  test::WriteFileBytes(dir / "asound.conf", kAlsaConfig);
  setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
  WriteLongCq();
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    RunChild(pipeFds[1]);
  }
  close(pipeFds[1]);
  unsetenv("ALSA_CONFIG_PATH");
  std::string seen;
  char ch = 0;
  while (seen.empty() && read(pipeFds[0], &ch, 1) == 1) seen += ch;
  ASSERT_EQ(seen, "1") << "the transmitter is keyed for the CQ";
  kill(child, SIGTERM);
  while (read(pipeFds[0], &ch, 1) == 1) seen += ch;
  close(pipeFds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(seen, "10") << "keyed once, released once";
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_LT(test::ReadFileBytes(dir / "out.raw").size(), 8000u * 60 * 2) << "stopped mid-message";
}

}  // namespace
}  // namespace kal::control
