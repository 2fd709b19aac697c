// A small program for the end-to-end tests: the console on the curses terminal, a pop-up with
// a double frame, and the hex code of every key read with ReadKeyCode on a line of its own.
// Row 25 counts the periodic ticks; its last cell holds a '#'. 'h', 'i' and 'o' set the hidden,
// insert and overwrite cursor; 'q' ends it.
#include <time.h>

#include <clocale>
#include <cstdio>
#include <optional>

#include "console/console.h"
#include "platform/common/clock.h"
#include "platform/common/signal_events.h"
#include "platform/terminal/curses_terminal.h"

namespace {

// Monotonic time for the tick, independent of the logger's own clock module.
class MonotonicClock final : public kal::platform::Clock {
 public:
  int64_t UtcMicros() override { return Now(CLOCK_REALTIME); }
  int64_t MonotonicMicros() override { return Now(CLOCK_MONOTONIC); }
  void SleepMicros(int64_t micros) override {
    timespec ts{static_cast<time_t>(micros / 1'000'000),
                static_cast<long>(micros % 1'000'000) * 1000};
    nanosleep(&ts, nullptr);
  }

 private:
  static int64_t Now(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
  }
};

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  namespace console = kal::console;
  std::optional<kal::platform::CursesTerminal> terminal;
  try {
    terminal.emplace();
    MonotonicClock clock;
    console::Console c;
    console::StartConsole(c, *terminal, clock);
    console::ClearWindow(c);
    console::WriteText(c, "KEYECHO READY");
    long ticks = 0;
    console::SetTickHandler(c, [&c, &ticks] {
      ++ticks;
      char text[32];
      std::snprintf(text, sizeof text, "TICKS %06ld", ticks);
      for (int i = 0; text[i] != '\0'; ++i)
        console::CellAt(c, 1 + i, 25) = {uint8_t(text[i]), 0x07};
    });
    console::CellAt(c, 80, 25) = {'#', 0x4E};  // the last cell: yellow on red
    console::OpenPopup(c, 20, 5, 60, 20, " KEYS ", 0x1E, 0x1B);
    console::SetBackground(c, console::kBlue);
    console::SetTextColour(c, console::kWhite);
    console::ClearWindow(c);
    for (;;) {
      kal::platform::KeyCode key = console::ReadKeyCode(c);
      char hex[16];
      std::snprintf(hex, sizeof hex, "KEY %04X", key);
      console::WriteText(c, hex);
      console::WriteLineEnd(c);
      if (key == 'h') console::HideCursor(c);
      if (key == 'i') console::ShowInsertCursor(c);
      if (key == 'o') console::ShowOverwriteCursor(c);
      if (key == 'q') break;
    }
    console::ClosePopup(c);
    console::ClearTickHandler(c);
    terminal->Restore();
    std::printf("keyecho done\n");
    return 0;
  } catch (const kal::platform::StopRequested& stop) {
    // A signal that asks for the end, or the terminal gone: as the logger ends then.
    terminal->Restore();
    kal::platform::EndAsSignalled(stop.signalNumber);
  } catch (const kal::platform::TerminalUnavailable& e) {
    std::fprintf(stderr, "keyecho: no usable terminal: %s\n", e.what());
    return 1;
  }
}
