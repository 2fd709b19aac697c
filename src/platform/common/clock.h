#pragma once
// Time sources: the wall clock (UTC), a monotonic clock for the periodic tick and pauses,
// and sleeping. The real one reads the system; the fake one is moved by tests.
#include <cstdint>

namespace kal::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t UtcMicros() = 0;        // microseconds since 1970-01-01 00:00 UTC
  virtual int64_t MonotonicMicros() = 0;  // never goes back
  virtual void SleepMicros(int64_t micros) = 0;
};

class SystemClock final : public Clock {
 public:
  int64_t UtcMicros() override;
  int64_t MonotonicMicros() override;
  void SleepMicros(int64_t micros) override;
};

// Starts at the given UTC moment; sleeping advances both clocks at once.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(int64_t utcMicros = 0) : utc_(utcMicros) {}
  int64_t UtcMicros() override { return utc_; }
  int64_t MonotonicMicros() override { return monotonic_; }
  void SleepMicros(int64_t micros) override { Advance(micros); }
  void Advance(int64_t micros) {
    utc_ += micros;
    monotonic_ += micros;
  }
  void SetUtc(int64_t utcMicros) { utc_ = utcMicros; }

 private:
  int64_t utc_;
  int64_t monotonic_ = 0;
};

// The program's own time of day: the machine's UTC clock plus an offset that the
// operator's "set time/date" changes for this run; the machine's clock is never touched.
struct ProgramTime {
  int64_t offsetMicros = 0;
};

struct CalendarDate {
  int year = 1970;  // four digits
  int month = 1;
  int day = 1;
};

// Timer ticks since midnight UTC: 65535 an hour (about 18.2 a second).
uint32_t TickCountSinceMidnight(Clock& clock, const ProgramTime& time);
// The same at a given moment of the machine's UTC clock.
uint32_t TickCountSinceMidnightAt(int64_t utcMicros, const ProgramTime& time);
// Today's date (UTC) on the program's clock.
CalendarDate ProgramDate(Clock& clock, const ProgramTime& time);
// Sets the program's clock; impossible values are refused (false) and change nothing.
bool SetProgramTime(Clock& clock, ProgramTime& time, int hours, int minutes, int seconds);
bool SetProgramDate(Clock& clock, ProgramTime& time, int year, int month, int day);

}  // namespace kal::platform
