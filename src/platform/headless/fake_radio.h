#pragma once
// A radio for tests: the reading is set by the test, requests are recorded.
#include <mutex>
#include <vector>

#include "platform/radio/radio.h"

namespace kal::platform {

class FakeRadio final : public Radio {
 public:
  // Sets what the radio answers; a tune or PTT request is taken as carried out at once.
  void Answer(int64_t frequencyHz, std::string mode);
  void StopAnswering();
  // ReleasePttNow is not confirmed from now on, as by a radio that stopped answering.
  void LeaveReleaseUnconfirmed();
  // PTT requests from now on are refused (RPRT -1 from rigctld), or accepted again.
  void RefusePtt(bool refuse);
  // The radio keyed from elsewhere (its own PTT switch, a run killed mid-message), or not.
  void KeyedFromOutside(bool keyed);

  RadioReading Latest() const override;
  void Tune(int64_t frequencyHz) override;
  void SetPtt(bool on) override;
  uint64_t TunesRequested() const override;
  uint64_t PttRequested() const override;
  bool ReleasePttNow(int timeoutMs) override;
  bool TellChanges(std::function<void()> changed) override;

  std::vector<int64_t> Tunes() const;
  bool Ptt() const;
  int PttReleases() const;

 private:
  void Changed();
  mutable std::mutex mutex_;
  std::function<void()> changed_;
  RadioReading reading_;
  std::vector<int64_t> tunes_;
  bool ptt_ = false;
  bool refusePtt_ = false;
  int pttReleases_ = 0;
  bool releaseConfirmed_ = true;
};

}  // namespace kal::platform
