#pragma once
// The radio through hamlib: a poller thread of its own owns the rig handle, reads the
// frequency and mode about twice a second, carries out the requests, and opens the
// connection again by itself after the radio stopped answering.
#include <memory>
#include <string>

#include "platform/radio/radio.h"

namespace kal::platform {

inline constexpr int kRigctldModel = 2;  // hamlib's network model, talking to rigctld
inline constexpr int kDefaultRigctldPort = 4532;

struct RigSettings {
  int model = 0;     // hamlib model number, as `rigctl -l` lists it
  std::string port;  // serial or USB device, or HOST:PORT of rigctld; empty when none
  int speed = 0;     // serial speed in baud; 0 for the model's own
};

// Why hamlib cannot drive these settings ("" when it can): an unknown model, or a model
// that needs a port given none.
std::string RigSettingsProblem(const RigSettings& settings);
// What is wrong with the port of settings that hamlib can drive ("" when nothing is found): a
// serial device that is not there or may not be opened, a rigctld host that does not resolve.
std::string RigPortProblem(const RigSettings& settings);

class HamlibRadio final : public Radio {
 public:
  explicit HamlibRadio(RigSettings settings);
  // Stops the poller; waits a second at most for a radio that hangs in a call.
  ~HamlibRadio() override;
  HamlibRadio(const HamlibRadio&) = delete;
  HamlibRadio& operator=(const HamlibRadio&) = delete;

  RadioReading Latest() const override;
  void Tune(int64_t frequencyHz) override;
  void SetPtt(bool on) override;
  uint64_t TunesRequested() const override;
  uint64_t PttRequested() const override;
  bool ReleasePttNow(int timeoutMs) override;
  bool TellChanges(std::function<void()> changed) override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace kal::platform
