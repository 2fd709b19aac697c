#pragma once
// The real terminal: the 80x25 cell model mirrored on an ncursesw screen (top-left of a
// larger terminal), keys read as raw bytes and decoded into PC key codes.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/terminal/terminal.h"

namespace kal::platform {

// No usable terminal: standard input or output is no terminal, or TERM names none that can
// address the cursor. The message says which.
struct TerminalUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a crash does besides giving the terminal back, before the process ends (the program
// releases a transmitter keyed through rigctld): async-signal-safe, set before the terminal
// starts. Process-wide, as signals are.
void SetCrashAction(void (*action)() noexcept);

// Whether the locale's character set is UTF-8 (else the screen draws plain ASCII).
bool LocaleIsUtf8();
// cp437 text as the screen shows it in this locale: UTF-8, or the plain-ASCII stand-ins.
std::string TextForLocale(std::string_view cp437);

class CursesTerminal final : public Terminal {
 public:
  // Takes over the terminal on standard input and output; throws TerminalUnavailable.
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void Present(const ScreenCells& cells, int cursorColumn, int cursorRow,
               CursorStyle style) override;
  std::optional<KeyCode> ReadKey(int timeoutMs) override;
  void Beep() override;
  int PendingStop() override;
  void PostWake() override;
  void Sleep(Clock& clock, int64_t micros) override;

  // Gives the terminal back as it was (normal screen, cursor, colours, line mode). Safe to
  // call more than once; the destructor calls it too.
  void Restore();

  struct State;  // ncurses screen, colour pairs, key buffer (in the .cpp)

 private:
  std::unique_ptr<State> s_;
};

}  // namespace kal::platform
