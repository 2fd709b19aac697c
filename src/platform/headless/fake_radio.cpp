/*
 * Plays a radio in memory: setters change one reading under the mutex, and Latest hands out a copy
 * of it. Tune and PTT requests take effect within the call, so no thread or waiting is involved.
 * Only the setters that stand for the radio's own doings tell the registered callback; requests
 * don't.
 */
#include "platform/headless/fake_radio.h"

namespace kal::platform {

void FakeRadio::Answer(int64_t frequencyHz, std::string mode) {
  {
    std::lock_guard lock(mutex_);
    reading_.state = RadioState::Answering;
    reading_.frequencyHz = frequencyHz;
    reading_.mode = std::move(mode);
  }
  Changed();
}

void FakeRadio::RefusePtt(bool refuse) {
  std::lock_guard lock(mutex_);
  refusePtt_ = refuse;
}

void FakeRadio::KeyedFromOutside(bool keyed) {
  {
    std::lock_guard lock(mutex_);
    // Only the reported state changes; pttOn and ptt_ keep what was last requested, and the next
    // SetPtt overwrites the report.
    reading_.pttReportedOn = keyed;
  }
  Changed();
}

void FakeRadio::StopAnswering() {
  {
    std::lock_guard lock(mutex_);
    // Frequency and mode keep their last values, so a caller has to look at the state first.
    reading_.state = RadioState::NoAnswer;
  }
  Changed();
}

bool FakeRadio::TellChanges(std::function<void()> changed) {
  std::lock_guard lock(mutex_);
  changed_ = std::move(changed);
  return true;
}

void FakeRadio::Changed() {
  // The callback is copied under the lock and called after it is released, so it may call Latest
  // or other methods without deadlocking on mutex_.
  std::function<void()> changed;
  {
    std::lock_guard lock(mutex_);
    changed = changed_;
  }
  if (changed) changed();
}

void FakeRadio::LeaveReleaseUnconfirmed() {
  std::lock_guard lock(mutex_);
  releaseConfirmed_ = false;
}

RadioReading FakeRadio::Latest() const {
  std::lock_guard lock(mutex_);
  return reading_;
}

void FakeRadio::Tune(int64_t frequencyHz) {
  std::lock_guard lock(mutex_);
  tunes_.push_back(frequencyHz);
  reading_.tunesDone = tunes_.size();
  // A silent radio still counts the tune as done, but its frequency and mode stay as they were.
  if (reading_.state == RadioState::Answering) {
    reading_.frequencyHz = frequencyHz;
    reading_.mode = "LSB";
  }
}

void FakeRadio::SetPtt(bool on) {
  std::lock_guard lock(mutex_);
  // A refused request counts as done too; pttRefused tells the two apart, and ptt_ keeps its
  // earlier value.
  ++reading_.pttDone;
  reading_.pttRefused = refusePtt_;
  if (!refusePtt_) ptt_ = on;
  reading_.pttOn = reading_.pttReportedOn = ptt_;
}

uint64_t FakeRadio::PttRequested() const {
  std::lock_guard lock(mutex_);
  return reading_.pttDone;
}

uint64_t FakeRadio::TunesRequested() const {
  std::lock_guard lock(mutex_);
  return tunes_.size();
}

bool FakeRadio::ReleasePttNow(int /*timeoutMs*/) {
  std::lock_guard lock(mutex_);
  ++pttReleases_;
  if (releaseConfirmed_) {
    ptt_ = false;
    reading_.pttOn = reading_.pttReportedOn = false;
  }
  return releaseConfirmed_;
}

std::vector<int64_t> FakeRadio::Tunes() const {
  std::lock_guard lock(mutex_);
  return tunes_;
}

bool FakeRadio::Ptt() const {
  std::lock_guard lock(mutex_);
  return ptt_;
}

int FakeRadio::PttReleases() const {
  std::lock_guard lock(mutex_);
  return pttReleases_;
}

}  // namespace kal::platform
