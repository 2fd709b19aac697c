#pragma once
// The radio as the logger sees it: the latest reading of its frequency and mode, and requests
// to tune it or key it. Nothing here ever waits for the radio; a poller of its own talks to it.
#include <cstdint>
#include <functional>
#include <string>

namespace kal::platform {

enum class RadioState : uint8_t {
  Connecting,  // not yet answered since the start or since it stopped answering
  Answering,   // the reading is fresh
  NoAnswer     // switched off, unplugged or silent; tried again by itself
};

// Why a radio does not answer, when the port says it.
enum class RadioFault : uint8_t {
  None,
  NoSuchPort,   // the serial device is not there (unplugged)
  PortDenied,   // the serial device may not be opened by this user
  UnknownHost,  // the rigctld host name does not resolve
};

struct RadioReading {
  RadioState state = RadioState::Connecting;
  RadioFault fault = RadioFault::None;  // with NoAnswer
  int64_t frequencyHz = 0;              // 0 when not known
  std::string mode;  // the radio's mode name ("USB", "LSB", "CW", ...); empty when not known
  // How many Tune requests had been carried out when this reading was taken: a reading older
  // than the last request still shows where the radio was before it.
  uint64_t tunesDone = 0;
  // How many PTT requests had been carried out, and what the radio said to the last one:
  // pttOn once it confirmed PTT on, pttRefused when it refused the request.
  uint64_t pttDone = 0;
  bool pttOn = false;
  bool pttRefused = false;
  // What the radio says of its PTT, read with every reading (whoever keyed it), and whether
  // the PTT off sent as the connection opened was confirmed.
  bool pttReportedOn = false;
  bool pttOffAtOpen = false;
  bool operator==(const RadioReading&) const = default;
};

class Radio {
 public:
  virtual ~Radio() = default;
  // The latest reading; returns at once.
  virtual RadioReading Latest() const = 0;
  // Requests, carried out by the poller in order; they return at once. A tune also sets LSB,
  // the sideband of both bands.
  virtual void Tune(int64_t frequencyHz) = 0;
  virtual void SetPtt(bool on) = 0;
  // How many Tune requests were made so far (compare with RadioReading::tunesDone).
  virtual uint64_t TunesRequested() const = 0;
  // How many PTT requests were made so far (compare with RadioReading::pttDone).
  virtual uint64_t PttRequested() const = 0;
  // For exit paths: PTT off now, on a connection of its own when the poller's is stuck,
  // waiting at most timeoutMs for the radio; true when the radio confirmed it (or nothing
  // was keyed). Not for signal handlers.
  virtual bool ReleasePttNow(int timeoutMs) = 0;
  // Has `changed` called (from any thread, quickly, never during a call made here) each time
  // the latest reading changes; true when the radio does so. One that cannot is looked at on
  // every tick instead.
  virtual bool TellChanges(std::function<void()> changed) {
    (void)changed;
    return false;
  }
};

}  // namespace kal::platform
