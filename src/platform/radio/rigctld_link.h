#pragma once
// rigctld over plain TCP, every step bounded in time: whether rigctld answers at all (asked
// before hamlib opens its own connection, whose connect has no time limit), and the PTT
// release that the way out sends on a connection of its own.
#include <cstdint>
#include <string>

namespace kal::platform {

// What a step towards rigctld found.
enum class RigctldOutcome : uint8_t {
  Answered,     // rigctld answered: hamlib may open its connection now
  Silent,       // no answer yet; the question stays asked on the same connection
  Refused,      // nothing listens there, or the connection was closed
  UnknownHost,  // the host name does not resolve
};

// HOST:PORT or [IPV6]:PORT split into host and port ("" and "" when it is neither).
struct RigctldEndpoint {
  std::string host, port;
};
RigctldEndpoint SplitRigctldAddress(const std::string& address);

// Asks rigctld a question that needs no radio and waits for any answer. A connection that was
// made stays open while rigctld is silent, so that a stopped rigctld, once it goes on, finds
// it first in its queue and answers at once; one that is not made within the step is given
// up, so that the next step starts a fresh connect instead of waiting on TCP's back-off.
class RigctldProbe {
 public:
  explicit RigctldProbe(std::string address);
  ~RigctldProbe();
  RigctldProbe(const RigctldProbe&) = delete;
  RigctldProbe& operator=(const RigctldProbe&) = delete;

  // One step of at most waitMs.
  RigctldOutcome Step(int waitMs);

 private:
  void Drop();

  std::string address_;
  int fd_ = -1;
  int64_t askedAtMs_ = 0;
};

// PTT off on a connection of its own, the command sent whether or not rigctld runs with
// --vfo; true once rigctld confirmed it within timeoutMs. The command stays in the
// connection when rigctld is stopped, and is carried out when it goes on.
bool RigctldPttOff(const std::string& address, int timeoutMs);

// For a crash (SIGSEGV, SIGABRT, ...): PTT off to rigctld from the signal handler, on a
// connection of its own made with async-signal-safe calls only, within about a second. The
// address is resolved beforehand; the release is armed while PTT may be on, so that a crash
// never unkeys a transmitter another program keyed. Process-wide, as signals are.
void PrepareCrashPttOff(const std::string& address);
void ArmCrashPttOff(bool armed);
void CrashPttOff() noexcept;

}  // namespace kal::platform
