// The whole program in a pseudo-terminal: start-up time and peak memory of the process, and
// the bytes it sends to the terminal for the operator's keys, as an ssh link would carry
// them. Usage: kalderon_ptybench [--runs N] [--contacts N] [--idle-ms N] [--binary PATH]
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
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixture.h"
#include "rigctld_process.h"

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
  std::string rigctld;  // HOST:PORT for --rigctld, or none
};
constexpr int kTimeoutMs = 5000;

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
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
      if (driver.rigctld.empty()) {
        execl(binary.c_str(), binary.c_str(), kLogName, static_cast<char*>(nullptr));
      } else {
        execl(binary.c_str(), binary.c_str(), "--rigctld", driver.rigctld.c_str(), kLogName,
              static_cast<char*>(nullptr));
      }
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
  void ForgetOutput() { output_.clear(); }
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

// The echo of each call character: from the key's bytes to the program's first answer, with
// the radio as the driver says (none, or a rigctld that accepts and never answers). The keys
// are sent while the radio's poller hangs in its calls.
void EchoLatency(const Driver& driver, const std::filesystem::path& dir, const std::string& radio,
                 Figures& f) {
  Pty pty(driver, dir);
  OpenEntryLine(pty);
  for (int round = 0; round < 3; ++round) {
    for (char ch : std::string(kKnownCall)) {
      f["echo: a call character, " + radio + " (ms)"].push_back(
          pty.FirstAnswerMs(std::string(1, ch)));
      pty.ReadUntilIdle();
    }
    for (size_t i = 0; i < std::string(kKnownCall).size(); ++i) {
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
  FixtureOptions options;
  Driver driver{KALDERON_BINARY, 30, ""};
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
  }
  std::filesystem::path dir = MakeScratchDir("pty", false);
  Figures figures;
  try {
    for (int run = 0; run < runs; ++run) {
      for (bool chkOn : {false, true}) {
        options.chkOn = chkOn;
        WriteFixture(dir, options);
        CountBytes(driver, dir, chkOn, figures);
        FixtureOptions shorter = options;
        shorter.contacts = std::max(0, options.contacts - 2);
        WriteFixture(dir, shorter);
        CountCompletionBytes(driver, dir, chkOn, figures);
      }
      options.chkOn = true;
      WriteFixture(dir, options);
      StartAndQuit(driver, dir, figures);
      EchoLatency(driver, dir, "no radio", figures);
      kal::test::SilentListener silent;
      Driver withSilentRadio = driver;
      withSilentRadio.rigctld = silent.Address();
      EchoLatency(withSilentRadio, dir, "silent radio", figures);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kalderon_ptybench: %s\n", e.what());
    std::filesystem::remove_all(dir);
    return 1;
  }
  std::filesystem::remove_all(dir);
  std::printf("%d contacts, %d runs\n%-52s %10s %10s %10s\n", options.contacts, runs, "figure",
              "median", "min", "max");
  for (const auto& [name, samples] : figures) {
    auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
    std::printf("%-52s %10.1f %10.1f %10.1f\n", name.c_str(), Median(samples), *lo, *hi);
  }
  return 0;
}
