#include "platform/radio/rigctld_link.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string_view>
#include <utility>

namespace kal::platform {
namespace {

// A connection whose question the other side has not even acknowledged this long is replaced
// by a fresh one: after a network outage TCP would otherwise resend the question only after
// its own growing back-off. One whose question was acknowledged (a stopped rigctld's kernel
// holds it) is kept, however long: each connection given up stays in a stopped rigctld's
// accept queue, which then filled (it holds 4) in about 15 s, the next connects were dropped,
// and the radio came back only with a resent or fresh connect, up to a second after rigctld
// went on.
constexpr int64_t kProbeMaxAgeMs = 3000;
// A question rigctld answers itself, without the radio.
constexpr std::string_view kProbeQuestion = "\\chk_vfo\n";
// PTT off as rigctld takes it without --vfo and with it: the form that does not fit is
// refused by rigctld and changes nothing.
constexpr std::string_view kPttOffCommands = "T 0\nT currVFO 0\n";

// Whether every byte sent on the connection was acknowledged by the other side's kernel.
bool QuestionAcknowledged(int fd) {
  int unacknowledged = 0;
  return ::ioctl(fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int RemainingMs(int64_t deadlineMs) {
  return static_cast<int>(std::max<int64_t>(0, deadlineMs - NowMs()));
}

// Waits for the events on fd until the deadline; the events that came, 0 when none did.
short WaitFor(int fd, short events, int64_t deadlineMs) {
  pollfd entry{fd, events, 0};
  for (;;) {
    int rc = ::poll(&entry, 1, RemainingMs(deadlineMs));
    if (rc > 0) return entry.revents;
    if (rc == 0 || errno != EINTR) return 0;
  }
}

// A connected socket to the address, or -1 with why not in `outcome`: the connect waits at
// most until the deadline, whatever TCP's own retries would do.
int ConnectBefore(const std::string& address, int64_t deadlineMs, RigctldOutcome& outcome) {
  outcome = RigctldOutcome::Refused;
  RigctldEndpoint endpoint = SplitRigctldAddress(address);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  int rc = ::getaddrinfo(endpoint.host.c_str(), endpoint.port.c_str(), &hints, &found);
  if (rc != 0) {
    const bool unknown = rc == EAI_NONAME || rc == EAI_FAIL
#ifdef EAI_NODATA
                         || rc == EAI_NODATA
#endif
        ;
    outcome = unknown ? RigctldOutcome::UnknownHost : RigctldOutcome::Silent;
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
    if (errno == EINPROGRESS && (WaitFor(fd, POLLOUT, deadlineMs) & (POLLOUT | POLLERR)) != 0) {
      int error = 0;
      socklen_t length = sizeof error;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) break;
    } else if (errno == EINPROGRESS) {
      outcome = RigctldOutcome::Silent;  // not made in time
    }
    ::close(fd);
    fd = -1;
  }
  ::freeaddrinfo(found);
  return fd;
}

bool SendAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// What the crash handler needs: the address, resolved when the radio starts.
struct CrashRelease {
  sockaddr_storage address{};
  socklen_t length = 0;
  volatile sig_atomic_t ready = 0;
  volatile sig_atomic_t armed = 0;
};
CrashRelease gCrashRelease;

constexpr int kCrashStepMs = 500;

}  // namespace

RigctldEndpoint SplitRigctldAddress(const std::string& address) {
  if (!address.empty() && address.front() == '[') {
    std::size_t close = address.find("]:");
    if (close == std::string::npos) return {};
    return {address.substr(1, close - 1), address.substr(close + 2)};
  }
  std::size_t colon = address.rfind(':');
  if (colon == std::string::npos) return {};
  return {address.substr(0, colon), address.substr(colon + 1)};
}

RigctldProbe::RigctldProbe(std::string address) : address_(std::move(address)) {}

RigctldProbe::~RigctldProbe() {
  Drop();
}

void RigctldProbe::Drop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

RigctldOutcome RigctldProbe::Step(int waitMs) {
  const int64_t deadline = NowMs() + waitMs;
  if (fd_ < 0) {
    RigctldOutcome outcome;
    fd_ = ConnectBefore(address_, deadline, outcome);
    if (fd_ < 0) return outcome;
    if (!SendAll(fd_, kProbeQuestion)) {
      Drop();
      return RigctldOutcome::Refused;
    }
    askedAtMs_ = NowMs();
  }
  if (WaitFor(fd_, POLLIN, deadline) != 0) {
    char answer[64];
    ssize_t got = ::recv(fd_, answer, sizeof answer, 0);
    Drop();
    return got > 0 ? RigctldOutcome::Answered : RigctldOutcome::Refused;
  }
  if (NowMs() - askedAtMs_ >= kProbeMaxAgeMs && !QuestionAcknowledged(fd_)) Drop();
  return RigctldOutcome::Silent;
}

void PrepareCrashPttOff(const std::string& address) {
  RigctldEndpoint endpoint = SplitRigctldAddress(address);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(endpoint.host.c_str(), endpoint.port.c_str(), &hints, &found) != 0) return;
  if (found->ai_addrlen <= sizeof gCrashRelease.address) {
    gCrashRelease.ready = 0;
    std::memcpy(&gCrashRelease.address, found->ai_addr, found->ai_addrlen);
    gCrashRelease.length = found->ai_addrlen;
    gCrashRelease.ready = 1;
  }
  ::freeaddrinfo(found);
}

void ArmCrashPttOff(bool armed) {
  gCrashRelease.armed = armed ? 1 : 0;
}

void CrashPttOff() noexcept {
  if (gCrashRelease.ready == 0 || gCrashRelease.armed == 0) return;
  const int savedErrno = errno;
  const auto* address = reinterpret_cast<const sockaddr*>(&gCrashRelease.address);
  int fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    pollfd entry{fd, POLLOUT, 0};
    if (::connect(fd, address, gCrashRelease.length) == 0 ||
        (errno == EINPROGRESS && ::poll(&entry, 1, kCrashStepMs) > 0)) {
      if (::send(fd, kPttOffCommands.data(), kPttOffCommands.size(), MSG_NOSIGNAL) > 0) {
        // A moment for rigctld to take it before the process ends.
        entry.events = POLLIN;
        ::poll(&entry, 1, kCrashStepMs);
      }
    }
    ::close(fd);
  }
  errno = savedErrno;
}

bool RigctldPttOff(const std::string& address, int timeoutMs) {
  const int64_t deadline = NowMs() + timeoutMs;
  RigctldOutcome outcome;
  int fd = ConnectBefore(address, deadline, outcome);
  if (fd < 0) return false;
  bool confirmed = false;
  if (SendAll(fd, kPttOffCommands)) {
    std::string answers;
    while (!confirmed && WaitFor(fd, POLLIN, deadline) != 0) {
      char buffer[256];
      ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      answers.append(buffer, static_cast<std::size_t>(got));
      confirmed = answers.find("RPRT 0\n") != std::string::npos;
    }
  }
  ::close(fd);
  return confirmed;
}

}  // namespace kal::platform
