// The whole program in a pseudo-terminal: start-up time and peak memory of the process, and
// the bytes it sends to the terminal for the operator's keys, as an ssh link would carry
// them, and what the program costs while it sits idle. Usage: kalderon_ptybench [--runs N]
// [--contacts N] [--idle-ms N] [--idle-seconds N] [--binary PATH]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/sound_fixture.h"
#include "fixture.h"
#include "rigctld_process.h"
#include "screens/screen_saver.h"

namespace kal::bench {
namespace {

// Esc as a terminal with unambiguous key reports sends it (CSI 27 u): a lone Esc byte would
// cost the decoder's escape delay, which is waiting for the operator, not work.
constexpr const char* kEsc = "\x1b[27u";
constexpr const char* kAltX = "\x1bx";
// How the program is run: the binary, and how long it must send nothing before it counts as
// done with a key (--idle-ms).
struct Driver {
  std::string binary;
  int idleMs = 30;
  std::string rigctld;               // HOST:PORT for --rigctld, or none
  std::vector<std::string> options;  // more options before the log name
  std::string shell;                 // instead of the program: this shell command
};
constexpr int kTimeoutMs = 5000;

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Exit {
  int status = -1;
  long maxRssKb = 0;
  double wallMs = 0;
  double cpuMs = 0;
};

class Pty {
 public:
  Pty(const Driver& driver, const std::filesystem::path& dir) : idleMs_(driver.idleMs) {
    const std::string& binary = driver.binary;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    startMs_ = NowMs();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      // The run's own directory holds no settings file: the user's settings stay out.
      setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
      if (!driver.shell.empty()) {
        execl("/bin/sh", "sh", "-c", driver.shell.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      std::vector<std::string> args = {binary};
      if (!driver.rigctld.empty()) args.insert(args.end(), {"--rigctld", driver.rigctld});
      args.insert(args.end(), driver.options.begin(), driver.options.end());
      args.emplace_back(kLogName);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
  }
  ~Pty() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  void Send(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("write to the terminal failed");
    }
  }
  // Reads whatever comes until the program stays quiet for idleMs; the bytes read.
  std::string ReadUntilIdle(int idleMs = 0) {
    if (idleMs <= 0) idleMs = idleMs_;
    std::string got;
    double deadline = NowMs() + kTimeoutMs;
    while (NowMs() < deadline) {
      if (!ReadSome(idleMs, got)) break;
    }
    return got;
  }
  // Reads until the output so far holds the text; the time it showed, in ms since the start.
  double ReadUntilText(const std::string& text) {
    double deadline = NowMs() + kTimeoutMs;
    while (output_.find(text) == std::string::npos) {
      if (NowMs() > deadline) throw std::runtime_error("no \"" + text + "\" on the screen");
      std::string got;
      ReadSome(50, got);
    }
    return NowMs() - startMs_;
  }
  Exit WaitForExit() {
    Exit e;
    double deadline = NowMs() + kTimeoutMs;
    for (;;) {
      std::string ignored;
      ReadSome(5, ignored);
      int status = 0;
      rusage usage{};
      pid_t r = wait4(pid_, &status, WNOHANG, &usage);
      if (r == pid_) {
        reaped_ = true;
        e.wallMs = NowMs() - startMs_;
        e.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        e.maxRssKb = usage.ru_maxrss;
        e.cpuMs = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                  static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        return e;
      }
      if (NowMs() > deadline) throw std::runtime_error("the program did not end");
    }
  }
  // Waits for the program's next output, then reads it until the program is quiet again.
  std::string ReadNextBurst() {
    std::string got;
    if (!ReadSome(kTimeoutMs, got)) throw std::runtime_error("the program sent nothing");
    got += ReadUntilIdle();
    return got;
  }
  // Sends the bytes; the ms until the program's first answer to them.
  double FirstAnswerMs(const std::string& bytes) {
    const double sent = NowMs();
    Send(bytes);
    std::string got;
    while (!ReadSome(kTimeoutMs, got)) {
      if (NowMs() - sent > kTimeoutMs) throw std::runtime_error("no answer to a key");
    }
    return NowMs() - sent;
  }
  // Sends the bytes; the microseconds to the first byte of the answer and to its last (the
  // answer ends once nothing more comes for the idle time).
  std::pair<double, double> AnswerMicros(const std::string& bytes) {
    const double sent = NowMs();
    const double first = FirstAnswerMs(bytes);
    ReadUntilIdle();
    return {first * 1e3, (lastByteMs_ - sent) * 1e3};
  }
  void ForgetOutput() { output_.clear(); }
  pid_t Pid() const { return pid_; }
  double SinceStart() const { return NowMs() - startMs_; }
  double LastByteAt() const { return lastByteMs_ - startMs_; }

 private:
  // One poll and read; false when nothing came within waitMs.
  bool ReadSome(int waitMs, std::string& got) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) return false;
    char buffer[65536];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    got.append(buffer, static_cast<size_t>(n));
    output_.append(buffer, static_cast<size_t>(n));
    lastByteMs_ = NowMs();
    return true;
  }
  int idleMs_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  double startMs_ = 0;
  double lastByteMs_ = 0;
  std::string output_;
};

// Samples of one figure over all runs.
using Figures = std::map<std::string, std::vector<double>>;

// Start-up to the help page, then straight out: Esc, Esc on TIME OK?, Alt-X, Y. Each key is
// sent once the screen before it has settled; the program's own time leaves out those waits.
void StartAndQuit(const Driver& driver, const std::filesystem::path& dir, Figures& f) {
  Pty pty(driver, dir);
  const double firstScreen = pty.ReadUntilText("Alt-F8");
  double own = firstScreen;
  auto step = [&](const std::string& keys, const std::string& shows) {
    pty.ReadUntilIdle(2);
    pty.ForgetOutput();
    const double sent = pty.SinceStart();
    pty.Send(keys);
    if (!shows.empty()) {
      own += pty.ReadUntilText(shows) - sent;
    } else if (keys != "y") {
      pty.ReadUntilIdle(2);
      own += pty.LastByteAt() - sent;
    }
    return sent;
  };
  step(kEsc, "TIME OK?");
  step(kEsc, "");
  step(kAltX, "(Y/N)");
  const double quitAt = step("y", "");
  Exit e = pty.WaitForExit();
  if (e.status != 0) throw std::runtime_error("quit ended with " + std::to_string(e.status));
  own += e.wallMs - quitAt;
  f["startup: first screen (ms)"].push_back(firstScreen);
  f["startup: start to quit, keys as screens settle (ms)"].push_back(e.wallMs);
  f["startup: start to quit, the program's own time (ms)"].push_back(own);
  f["startup: Y to the end of the process (ms)"].push_back(e.wallMs - quitAt);
  f["startup: processor time, user + system (ms)"].push_back(e.cpuMs);
  f["startup: peak resident memory (KiB)"].push_back(static_cast<double>(e.maxRssKb));
}

// Into the call field of the entry line.
void OpenEntryLine(Pty& pty) {
  pty.ReadUntilText("Alt-F8");
  pty.ReadUntilIdle();
  pty.Send(kEsc);
  pty.ReadUntilIdle();
  pty.Send(kEsc);
  pty.ReadUntilIdle();
}

double Bytes(Pty& pty, const std::string& keys) {
  pty.Send(keys);
  return static_cast<double>(pty.ReadUntilIdle().size());
}

void Quit(Pty& pty) {
  pty.Send(kAltX);
  pty.ReadUntilIdle();
  pty.Send("y");
  if (pty.WaitForExit().status != 0) throw std::runtime_error("quit failed");
}

// Each key on its own, the screen settling in between; the bytes of them all.
double Typed(Pty& pty, const std::string& text) {
  double sum = 0;
  for (char ch : text) sum += Bytes(pty, std::string(1, ch));
  return sum;
}

// The bytes of the keys of one contact on the full log and of the quit question answered N.
void CountBytes(const Driver& driver, const std::filesystem::path& dir, bool chkOn, Figures& f) {
  Pty pty(driver, dir);
  OpenEntryLine(pty);
  const std::string chk = chkOn ? "CHK on" : "CHK off";
  const std::string call = kKnownCall;
  double sum = 0, worst = 0;
  for (char ch : call) {
    double n = Bytes(pty, std::string(1, ch));
    sum += n;
    worst = std::max(worst, n);
    if (!chkOn) f["bytes: a call character, " + chk].push_back(n);
  }
  if (chkOn) {
    f["bytes: a call character, " + chk + ", mean of 6"].push_back(sum / 6);
    f["bytes: a call character, " + chk + ", worst of 6"].push_back(worst);
  }
  f["bytes: leaving the call field, " + chk].push_back(Bytes(pty, "\r"));
  const double open = Bytes(pty, kAltX);
  const double close = Bytes(pty, "n");
  f["bytes: QUIT pop-up opened and answered N, " + chk].push_back(open + close);
  Quit(pty);
}

// A log two contacts short of full: the first contact moves the entry line from row 10 to
// row 11, the second is completed there and scrolls the log window.
void CountCompletionBytes(const Driver& driver, const std::filesystem::path& dir, bool chkOn,
                          Figures& f) {
  Pty pty(driver, dir);
  OpenEntryLine(pty);
  Typed(pty, std::string(kKnownCall) + "\r\r\r123\r" + kTypedDistrict + "\r");
  Typed(pty, std::string("S57XYZ\r\r\r42\r") + kTypedDistrict);
  f[std::string("bytes: completing a contact on row 11, CHK ") + (chkOn ? "on" : "off")].push_back(
      Bytes(pty, "\r"));
  Quit(pty);
}

// The screen saver (Alt-M) over the main screen: its first frame, which turns every cell
// black but the banner's, and the frames after it, each moving the banner a row down: its
// old cells go black and its new ones show it (twice the banner's length of changed cells).
void CountSaverBytes(const Driver& driver, const std::filesystem::path& dir, Figures& f) {
  constexpr int kFrames = 6;
  Pty pty(driver, dir);
  OpenEntryLine(pty);
  pty.Send("\x1bm");
  const double first = static_cast<double>(pty.ReadNextBurst().size());
  const double banner = static_cast<double>(kal::screens::SaverBanner(kOwnCall).size());
  // The least that turns the screen black and shows the banner: colours, clear, one cursor
  // move, the banner's colour and text.
  const double clearFloor = 5 + 4 + 8 + 6 + banner;
  f["bytes: saver, first frame"].push_back(first);
  f["bytes: saver, first frame / its floor (x)"].push_back(first / clearFloor);
  double sum = 0;
  for (int i = 0; i < kFrames; ++i) sum += static_cast<double>(pty.ReadNextBurst().size());
  f["bytes: saver, a later frame"].push_back(sum / kFrames);
  f["bytes: saver, a later frame / its changed cells (x)"].push_back(sum / kFrames / (2 * banner));
  // Ended by killing it: the fixture is written again for the next run.
}

// What the process has used so far, summed over its threads: the times it went to sleep of
// its own accord (each one a wake-up later) and its processor time.
struct Usage {
  double wakeUps = 0;
  double mainWakeUps = 0;  // of them, the main thread's
  double cpuMs = 0;
  int threads = 0;
  double writes = 0;  // write calls of the whole process
};

Usage UsageOf(pid_t pid) {
  Usage u;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    ++u.threads;
    std::string status = ReadFile(task.path() / "status");
    const std::string key = "\nvoluntary_ctxt_switches:";
    const size_t at = status.find(key);
    const double switches =
        at == std::string::npos ? 0 : std::atof(status.c_str() + at + key.size());
    u.wakeUps += switches;
    if (task.path().filename() == std::to_string(pid)) u.mainWakeUps = switches;
    // The first field of schedstat: nanoseconds on a processor.
    u.cpuMs += std::atof(ReadFile(task.path() / "schedstat").c_str()) / 1e6;
  }
  const std::string io = ReadFile("/proc/" + std::to_string(pid) + "/io");
  const size_t at = io.find("syscw:");
  if (at != std::string::npos) u.writes = std::atof(io.c_str() + at + 6);
  return u;
}

// The program left alone on the entry line for `seconds`: wake-ups a second and processor
// time a minute, after a settling second. `setUp` runs first (a message played, say).
void IdleCost(const Driver& driver, const std::filesystem::path& dir, const std::string& label,
              int seconds, Figures& f, const std::function<void(Pty&)>& setUp = {}) {
  Pty pty(driver, dir);
  OpenEntryLine(pty);
  if (setUp) setUp(pty);
  const double settleUntil = NowMs() + 1000;
  while (NowMs() < settleUntil) pty.ReadUntilIdle(200);
  const Usage before = UsageOf(pty.Pid());
  const double start = NowMs();
  // The output is read as it comes (the clock, once a second), as a terminal would.
  while (NowMs() - start < seconds * 1000.0) pty.ReadUntilIdle(100);
  const Usage after = UsageOf(pty.Pid());
  const double elapsed = (NowMs() - start) / 1000;
  f["idle, " + label + ": wake-ups a second, main thread"].push_back(
      (after.mainWakeUps - before.mainWakeUps) / elapsed);
  f["idle, " + label + ": wake-ups a second, all threads"].push_back(
      (after.wakeUps - before.wakeUps) / elapsed);
  f["idle, " + label + ": processor ms a minute"].push_back((after.cpuMs - before.cpuMs) / elapsed *
                                                            60);
  f["idle, " + label + ": threads"].push_back(after.threads);
}

// A bare echo in a pseudo-terminal, every byte sent straight back: the floor of a key's
// round trip through the terminal.
Driver EchoFloor(const Driver& driver) {
  Driver floor = driver;
  floor.shell = "stty raw -echo; exec cat";
  return floor;
}

// The echo of each call character against the bare echo, key by key in turn (round robin,
// so that both see the same load): the first byte back, the whole update, the processor
// time and the write calls of each key, and the ratios to the floor's key next to it. The
// radio is as the driver says (none, or a rigctld that accepts and never answers: the keys
// are sent while the radio's poller hangs in its calls); `beforeKey` runs before each key
// (a message started, say: then only the first key of the call is timed, the one that
// stops it, over more rounds) and is not timed.
void EchoAgainstFloor(const Driver& driver, const std::filesystem::path& dir,
                      const std::string& label, Figures& f,
                      const std::function<void(Pty&)>& beforeKey = {}) {
  Pty pty(driver, dir);
  Pty floor(EchoFloor(driver), dir);
  OpenEntryLine(pty);
  floor.ReadUntilIdle();
  const std::string name = "echo, " + label + ": ";
  const std::string call = kKnownCall;
  const size_t timed = beforeKey ? 1 : call.size();
  for (int round = 0; round < (beforeKey ? 12 : 3); ++round) {
    for (size_t k = 0; k < call.size(); ++k) {
      const std::string ch(1, call[k]);
      if (k >= timed) {
        pty.Send(ch);
        pty.ReadUntilIdle();
        continue;
      }
      if (beforeKey) beforeKey(pty);
      const Usage before = UsageOf(pty.Pid());
      const auto [first, whole] = pty.AnswerMicros(ch);
      const Usage after = UsageOf(pty.Pid());
      const Usage floorBefore = UsageOf(floor.Pid());
      const auto [floorFirst, floorWhole] = floor.AnswerMicros(ch);
      const Usage floorAfter = UsageOf(floor.Pid());
      const double cpu = (after.cpuMs - before.cpuMs) * 1e3;
      const double floorCpu = std::max((floorAfter.cpuMs - floorBefore.cpuMs) * 1e3, 1.0);
      f[name + "first byte (us)"].push_back(first);
      f[name + "whole update (us)"].push_back(whole);
      f[name + "processor time (us)"].push_back(cpu);
      f[name + "write calls"].push_back(after.writes - before.writes);
      f[name + "first byte / floor (x)"].push_back(first / floorFirst);
      f[name + "whole update / floor (x)"].push_back(whole / floorWhole);
      f[name + "processor time / floor (x)"].push_back(cpu / floorCpu);
      f["echo floor: first byte (us)"].push_back(floorFirst);
      f["echo floor: whole update (us)"].push_back(floorWhole);
      f["echo floor: processor time (us)"].push_back(floorCpu);
    }
    for (size_t i = 0; i < call.size(); ++i) {
      pty.Send("\x7f");
      pty.ReadUntilIdle();
    }
  }
  Quit(pty);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace
}  // namespace kal::bench

int main(int argc, char** argv) {
  using namespace kal::bench;
  int runs = 10;
  int idleSeconds = 0;
  FixtureOptions options;
  Driver driver{KALDERON_BINARY, 30, "", {}, ""};
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--runs")
      runs = std::max(1, std::atoi(argv[i + 1]));
    else if (arg == "--contacts")
      options.contacts = std::atoi(argv[i + 1]);
    else if (arg == "--binary")
      driver.binary = argv[i + 1];
    else if (arg == "--idle-ms")
      driver.idleMs = std::max(1, std::atoi(argv[i + 1]));
    else if (arg == "--idle-seconds")
      idleSeconds = std::max(0, std::atoi(argv[i + 1]));
  }
  std::filesystem::path dir = MakeScratchDir("pty", false);
  Figures figures;
  try {
    for (int run = 0; run < runs; ++run) {
      for (bool chkOn : {false, true}) {
        options.chkOn = chkOn;
        WriteFixture(dir, options);
        CountBytes(driver, dir, chkOn, figures);
        if (chkOn) CountSaverBytes(driver, dir, figures);
        FixtureOptions shorter = options;
        shorter.contacts = std::max(0, options.contacts - 2);
        WriteFixture(dir, shorter);
        CountCompletionBytes(driver, dir, chkOn, figures);
      }
      options.chkOn = true;
      WriteFixture(dir, options);
      StartAndQuit(driver, dir, figures);
      EchoAgainstFloor(driver, dir, "no radio", figures);
      kal::test::SilentListener silent;
      Driver withSilentRadio = driver;
      withSilentRadio.rigctld = silent.Address();
      EchoAgainstFloor(withSilentRadio, dir, "silent radio", figures);
      // Each key typed while CQ plays (a minute of it): the key stops it.
      WriteFixture(dir, options);
      std::ofstream(dir / "CQ.WAV") << kal::e2e::Wav(kal::e2e::Samples(8000 * 60, 1), 8000);
      Driver withKeyer = driver;
      withKeyer.options = {"--audio-device", "null"};
      EchoAgainstFloor(withKeyer, dir, "message playing", figures, [](Pty& pty) {
        // F1: CQ starts, or plays on when the key before did not stop it.
        pty.Send("\x1bOP");
        pty.ReadUntilIdle();
      });
      std::filesystem::remove(dir / "CQ.WAV");
      // The contest recording on its own thread beside the keys (ALSA's null device as the
      // capture, kept to real time by the recorder).
      Driver withRecording = driver;
      withRecording.options = {"--record-audio", "on", "--capture-device", "null"};
      EchoAgainstFloor(withRecording, dir, "recording on", figures);
    }
    if (idleSeconds > 0) {
      options.chkOn = true;
      WriteFixture(dir, options);
      IdleCost(driver, dir, "plain", idleSeconds, figures);
      kal::test::Rigctld rigctld(kal::test::FreeLoopbackPort());
      Driver withRadio = driver;
      withRadio.rigctld = rigctld.Address();
      IdleCost(withRadio, dir, "radio (rigctld -m 1)", idleSeconds, figures);
      // The keyer after a message: the sound thread and its libraries there, waiting.
      std::ofstream(dir / "CQ.WAV") << kal::e2e::Wav(kal::e2e::Samples(2000, 1), 8000);
      Driver withKeyer = driver;
      withKeyer.options = {"--audio-device", "null"};
      IdleCost(withKeyer, dir, "keyer, after a message", idleSeconds, figures, [](Pty& pty) {
        pty.Send("\x1b[C\x1bOP");  // Right, so that F1 is no Alt-F1 after the Esc
        pty.ReadUntilText("TX CQ");
      });
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kalderon_ptybench: %s\n", e.what());
    std::filesystem::remove_all(dir);
    return 1;
  }
  std::filesystem::remove_all(dir);
  std::printf("%d contacts, %d runs\n%-62s %10s %10s %10s\n", options.contacts, runs, "figure",
              "median", "min", "max");
  for (const auto& [name, samples] : figures) {
    auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    std::printf("%-62s %10.1f %10.1f %10.1f\n", name.c_str(), Median(samples), *lo, *hi);
  }
  return 0;
}
