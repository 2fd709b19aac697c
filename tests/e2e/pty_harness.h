#pragma once
// Runs a program in a real pseudo-terminal under a real terminal emulator (tmux, on its own
// server socket), types raw bytes at it and reads the screen back as text and colours.
// Everything it makes lives in one private directory under the temporary directory (the
// socket, the configuration, the recording), removed with it when the harness ends, and every
// process it started there is ended by its own id.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kal::e2e {

// A cell's colours as the terminal emulator holds them: 0-255 (0-7 the ANSI colours,
// 8-15 their bright forms), or -1 for the terminal's default.
struct CellColours {
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool reverse = false;
  bool blink = false;
};

struct ScreenCell {
  std::string text = " ";  // one character as UTF-8
  CellColours colours;
};

struct Launch {
  std::string binary;
  std::vector<std::string> args;
  // e.g. {"TERM", "xterm-256color"}; XDG_CONFIG_HOME is the harness's own directory's
  // "config" unless named here, so that no test reads the settings of the user running it.
  std::vector<std::pair<std::string, std::string>> env;
  std::string workingDir = ".";
  int columns = 80;
  int rows = 25;
};

// Whether the text is in the screen's text however the terminal wrapped it: blanks and line
// ends are left out of both.
bool HoldsUnwrapped(std::string_view screen, std::string_view text);

class PtyHarness {
 public:
  PtyHarness();
  ~PtyHarness();  // ends the tmux server and every process in it, removes its directory
  PtyHarness(const PtyHarness&) = delete;
  PtyHarness& operator=(const PtyHarness&) = delete;

  // Starts the program in a detached session of the given size; false when tmux failed.
  bool Start(const Launch& launch);
  // Types raw bytes, as a terminal would send them for key presses.
  void Send(std::string_view bytes);
  // Polls the screen until the text shows anywhere on it; false after the timeout.
  bool WaitForText(std::string_view text, int timeoutMs);
  // Polls until the text is gone from the screen.
  bool WaitForTextGone(std::string_view text, int timeoutMs);
  // Reads the screen now (the accessors below use the last capture).
  void Capture();
  std::string RowText(int row) const;                 // 1-based, the whole row as UTF-8
  std::string ScreenText() const;                     // rows joined by '\n'
  const ScreenCell& Cell(int column, int row) const;  // 1-based
  CellColours ColoursAt(int column, int row) const { return Cell(column, row).colours; }
  int Rows() const { return static_cast<int>(screen_.size()); }
  // Resizes the terminal window.
  void Resize(int columns, int rows);
  // Waits for the program to end; its exit status, or nothing after the timeout. A program
  // ended by a signal reports 128 + the signal number. The screen stays as the program left
  // it, with one line below that reports the status.
  std::optional<int> WaitForExit(int timeoutMs);
  // A tmux format (such as "#{alternate_on}") for the pane.
  std::string PaneFormat(std::string_view format);
  // The pid of the program in the pane.
  int PanePid();
  // Records from now on every byte the program writes to the terminal.
  void StartRecording();
  std::string RecordedOutput() const;
  // Polls the recorded output until it holds the text.
  bool WaitForOutput(std::string_view text, int timeoutMs) const;
  // Polls until the program in the pane has read every byte typed at it and sleeps, waiting
  // for more: what it does with those keys is done by then.
  bool WaitUntilKeysTaken(int timeoutMs);
  // The private directory of this harness (the socket is in it).
  const std::string& Directory() const { return dir_; }

  // Ends the server and every process below it, each by its own id (also done at the end).
  void EndProcesses();

 private:
  struct Result {
    int status = -1;
    std::string output;
  };
  // Runs one tmux command on this harness's server.
  Result Tmux(const std::vector<std::string>& args) const;

  std::string dir_;
  std::string socket_;
  std::string configPath_;
  std::string recordingPath_;
  bool started_ = false;
  std::vector<std::vector<ScreenCell>> screen_;
};

// Parses capture-pane -e output (text with SGR escapes) into rows of cells.
std::vector<std::vector<ScreenCell>> ParseCapture(std::string_view captured, int columns);

}  // namespace kal::e2e
