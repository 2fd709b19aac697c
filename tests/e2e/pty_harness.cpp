#include "e2e/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kal::e2e {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);
const std::string kSession = "e2e";
// The program runs under a shell that reports its exit status on the screen and then keeps
// the pane open, so that what the program left on the screen can still be read. A killed
// program may leave the terminal in any state, so the report first cancels an unfinished
// escape sequence (CAN), selects the ASCII character set and starts a line of its own with
// CR LF (the program's terminal modes may have turned the LF-to-CR-LF mapping off).
constexpr const char* kExitMarker = "[e2e exit ";
const std::string kWrapper =
    "\"$@\"; status=$?; printf '\\030\\017\\033(B\\r\\n[e2e exit %d]\\r\\n' \"$status\"; "
    "exec sleep 3600";

// Runs a program with its output captured; returns its exit status (or -1) and the output.
std::pair<int, std::string> RunCaptured(const std::vector<std::string>& argv) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {-1, ""};
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return {-1, ""};
  }
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::unsetenv("TMUX");  // a harness run from inside tmux still starts its own server
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The colour number an SGR parameter list sets, starting at index i (38/48 forms).
int ExtendedColour(const std::vector<int>& p, size_t& i) {
  if (i + 2 < p.size() && p[i + 1] == 5) {
    int c = p[i + 2];
    i += 2;
    return c;
  }
  if (i + 4 < p.size() && p[i + 1] == 2) {  // RGB: no palette number; marked as 1000
    i += 4;
    return 1000;
  }
  return -1;
}

void ApplySgr(const std::vector<int>& params, CellColours& c) {
  if (params.empty()) {
    c = CellColours{};
    return;
  }
  for (size_t i = 0; i < params.size(); ++i) {
    int p = params[i];
    if (p == 0)
      c = CellColours{};
    else if (p == 1)
      c.bold = true;
    else if (p == 5)
      c.blink = true;
    else if (p == 7)
      c.reverse = true;
    else if (p == 22)
      c.bold = false;
    else if (p == 25)
      c.blink = false;
    else if (p == 27)
      c.reverse = false;
    else if (p >= 30 && p <= 37)
      c.fg = p - 30;
    else if (p == 38)
      c.fg = ExtendedColour(params, i);
    else if (p == 39)
      c.fg = -1;
    else if (p >= 40 && p <= 47)
      c.bg = p - 40;
    else if (p == 48)
      c.bg = ExtendedColour(params, i);
    else if (p == 49)
      c.bg = -1;
    else if (p >= 90 && p <= 97)
      c.fg = p - 90 + 8;
    else if (p >= 100 && p <= 107)
      c.bg = p - 100 + 8;
  }
}

// The VT100 line-drawing character set as Unicode.
std::string LineDrawingGlyph(char c) {
  switch (c) {
    case 'j':
      return "┘";
    case 'k':
      return "┐";
    case 'l':
      return "┌";
    case 'm':
      return "└";
    case 'n':
      return "┼";
    case 'q':
      return "─";
    case 't':
      return "├";
    case 'u':
      return "┤";
    case 'v':
      return "┴";
    case 'w':
      return "┬";
    case 'x':
      return "│";
    case 'a':
      return "▒";
    case '0':
      return "█";
    case '`':
      return "◆";
    case 'f':
      return "°";
    case 'g':
      return "±";
    case '~':
      return "·";
    default:
      return std::string(1, c);
  }
}

}  // namespace

std::vector<std::vector<ScreenCell>> ParseCapture(std::string_view captured, int columns) {
  std::vector<std::vector<ScreenCell>> rows;
  std::vector<ScreenCell> row;
  CellColours current;
  bool lineDrawing = false;
  size_t i = 0;
  auto endRow = [&] {
    while (static_cast<int>(row.size()) < columns) row.push_back(ScreenCell{" ", current});
    rows.push_back(std::move(row));
    row.clear();
  };
  while (i < captured.size()) {
    auto b = static_cast<unsigned char>(captured[i]);
    if (b == '\n') {
      endRow();
      ++i;
      continue;
    }
    if (b == 0x1B && i + 1 < captured.size() && captured[i + 1] == '[') {
      size_t j = i + 2;
      std::vector<int> params;
      int value = 0;
      bool any = false;
      while (j < captured.size() && ((captured[j] >= '0' && captured[j] <= '9') ||
                                     captured[j] == ';' || captured[j] == ':')) {
        if (captured[j] == ';' || captured[j] == ':') {
          params.push_back(any ? value : 0);
          value = 0;
          any = false;
        } else {
          value = value * 10 + (captured[j] - '0');
          any = true;
        }
        ++j;
      }
      if (any || !params.empty()) params.push_back(any ? value : 0);
      if (j < captured.size() && captured[j] == 'm') ApplySgr(params, current);
      i = j + 1;
      continue;
    }
    if (b == 0x1B && i + 2 < captured.size() && captured[i + 1] == '(') {
      lineDrawing = captured[i + 2] == '0';
      i += 3;
      continue;
    }
    if (b == 0x1B) {  // other escapes: skip the next byte too
      i += 2;
      continue;
    }
    if (b == 0x0E || b == 0x0F) {  // shift out / in: the line-drawing set on and off
      lineDrawing = b == 0x0E;
      ++i;
      continue;
    }
    size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    std::string text(captured.substr(i, length));
    if (lineDrawing && length == 1) text = LineDrawingGlyph(static_cast<char>(b));
    row.push_back(ScreenCell{text, current});
    i += length;
  }
  if (!row.empty()) endRow();
  return rows;
}

namespace {

// The stat line of a process without its command name: state, parent, ...
std::string StatAfterName(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  size_t afterName = stat.rfind(')');  // the command name may hold blanks and parentheses
  return afterName == std::string::npos ? "" : stat.substr(afterName + 1);
}

// The scheduler state of a process ('R', 'S', ...), or 0 when it is gone.
char ProcessState(int pid) {
  std::istringstream rest(StatAfterName(pid));
  char state = 0;
  rest >> state;
  return state;
}

int ParentOf(int pid) {
  std::istringstream rest(StatAfterName(pid));
  char state = 0;
  int parent = -1;
  rest >> state >> parent;
  return parent;
}

// The parent of every process now running, read from /proc/PID/stat.
std::map<int, int> ParentsOfAllProcesses() {
  std::map<int, int> parents;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    int pid = std::atoi(name.c_str());
    int parent = ParentOf(pid);
    if (parent >= 0) parents[pid] = parent;
  }
  return parents;
}

// A process and all its descendants, each with its parent.
std::vector<std::pair<int, int>> ProcessTree(int root) {
  std::map<int, int> parents = ParentsOfAllProcesses();
  std::vector<std::pair<int, int>> tree = {{root, parents[root]}};
  for (size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, parent] : parents) {
      if (parent == tree[i].first) tree.emplace_back(pid, parent);
    }
  }
  return tree;
}

// A pidfd refers to one process whatever happens to its number, so a signal through it can
// never reach another process that got the number later. The parent, read again once the
// pidfd is open, shows that the number still belongs to the process that was found.
int OpenPidFd(int pid, int parent) {
  int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0 && ParentOf(pid) != parent) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Waits until the process behind a pidfd has ended.
bool Ended(int pidFd, int timeoutMs) {
  pollfd p{pidFd, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) == 1;
}

// The private directory of one harness. The socket path must fit in a sockaddr_un, so a
// long temporary directory gives way to /tmp.
std::string MakePrivateDirectory() {
  std::string base = std::filesystem::temp_directory_path().string();
  if (base.size() > 60) base = "/tmp";
  std::string pattern = base + "/kalderon-pty-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
  return pattern;
}

}  // namespace

PtyHarness::PtyHarness() {
  dir_ = MakePrivateDirectory();
  socket_ = dir_ + "/tmux";
  configPath_ = dir_ + "/tmux.conf";
  // No status line (the pane gets every row), keys passed on at once.
  std::ofstream config(configPath_);
  config << "set -g status off\n"
            "set -g remain-on-exit off\n"
            "set -g escape-time 0\n"
            "set -g history-limit 0\n"
            "set -g default-terminal tmux-256color\n";
}

PtyHarness::~PtyHarness() {
  EndProcesses();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void PtyHarness::EndProcesses() {
  if (!started_) return;
  Result server = Tmux({"display-message", "-p", "#{pid}"});
  int serverPid = std::atoi(server.output.c_str());
  std::vector<int> pidFds;
  if (server.status == 0 && serverPid > 0) {
    for (const auto& [pid, parent] : ProcessTree(serverPid)) {
      int fd = OpenPidFd(pid, parent);
      if (fd >= 0) pidFds.push_back(fd);
    }
  }
  // The server hangs up on every pane; whatever still runs after that is killed.
  Tmux({"kill-server"});
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (int fd : pidFds) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (!Ended(fd, static_cast<int>(std::max<int64_t>(left.count(), 0)))) {
      ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
      Ended(fd, 10000);
    }
    ::close(fd);
  }
  started_ = false;
}

PtyHarness::Result PtyHarness::Tmux(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"tmux", "-S", socket_, "-f", configPath_};
  argv.insert(argv.end(), args.begin(), args.end());
  auto [status, output] = RunCaptured(argv);
  return {status, output};
}

bool PtyHarness::Start(const Launch& launch) {
  std::vector<std::string> args = {"new-session", "-d",
                                   "-s",          kSession,
                                   "-x",          std::to_string(launch.columns),
                                   "-y",          std::to_string(launch.rows),
                                   "-c",          launch.workingDir,
                                   "sh",          "-c",
                                   kWrapper,      "sh",
                                   "env"};
  // The program never reads the settings of the user who runs the tests: its settings file
  // would be in the harness's own directory (a launch may name another).
  args.push_back("XDG_CONFIG_HOME=" + dir_ + "/config");
  for (const auto& [name, value] : launch.env) args.push_back(name + "=" + value);
  args.push_back(launch.binary);
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  started_ = true;
  return Tmux(args).status == 0;
}

void PtyHarness::Send(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", kSession, "-H"};
  char hex[4];
  for (char c : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    args.emplace_back(hex);
  }
  Tmux(args);
}

void PtyHarness::Capture() {
  Result r = Tmux({"capture-pane", "-p", "-e", "-N", "-t", kSession});
  int columns = 80;
  std::string width = PaneFormat("#{pane_width}");
  if (!width.empty()) columns = std::atoi(width.c_str());
  screen_ = ParseCapture(r.output, columns);
}

bool PtyHarness::WaitForText(std::string_view text, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Capture();
    if (ScreenText().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool PtyHarness::WaitForTextGone(std::string_view text, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Capture();
    if (ScreenText().find(text) == std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string PtyHarness::RowText(int row) const {
  if (row < 1 || row > Rows()) return {};
  std::string out;
  for (const ScreenCell& cell : screen_[row - 1]) out += cell.text;
  return out;
}

bool HoldsUnwrapped(std::string_view screen, std::string_view text) {
  const auto withoutBlanks = [](std::string_view in) {
    std::string out;
    for (char c : in) {
      if (c != ' ' && c != '\n') out += c;
    }
    return out;
  };
  return withoutBlanks(screen).find(withoutBlanks(text)) != std::string::npos;
}

std::string PtyHarness::ScreenText() const {
  std::string out;
  for (int row = 1; row <= Rows(); ++row) out += RowText(row) + "\n";
  return out;
}

const ScreenCell& PtyHarness::Cell(int column, int row) const {
  static const ScreenCell kOutside{};
  if (row < 1 || row > Rows()) return kOutside;
  const auto& cells = screen_[row - 1];
  if (column < 1 || column > static_cast<int>(cells.size())) return kOutside;
  return cells[column - 1];
}

void PtyHarness::Resize(int columns, int rows) {
  Tmux(
      {"resize-window", "-t", kSession, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::optional<int> PtyHarness::WaitForExit(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Capture();
    std::string screen = ScreenText();
    size_t at = screen.rfind(kExitMarker);
    if (at != std::string::npos && screen.find(']', at) != std::string::npos) {
      return std::atoi(screen.c_str() + at + std::strlen(kExitMarker));
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string PtyHarness::PaneFormat(std::string_view format) {
  Result r = Tmux({"display-message", "-p", "-t", kSession, std::string(format)});
  while (!r.output.empty() && (r.output.back() == '\n' || r.output.back() == '\r')) {
    r.output.pop_back();
  }
  return r.output;
}

void PtyHarness::StartRecording() {
  recordingPath_ = dir_ + "/output";
  Tmux({"pipe-pane", "-t", kSession, "cat > '" + recordingPath_ + "'"});
}

std::string PtyHarness::RecordedOutput() const {
  std::ifstream in(recordingPath_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PtyHarness::WaitForOutput(std::string_view text, int timeoutMs) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (RecordedOutput().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool PtyHarness::WaitUntilKeysTaken(int timeoutMs) {
  const std::string tty = PaneFormat("#{pane_tty}");
  const int pid = PanePid();
  int fd = ::open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0 || pid <= 0) {
    if (fd >= 0) ::close(fd);
    return false;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int quietReadings = 0;
  for (;;) {
    int unread = -1;
    // The queue first: once it is empty, a sleeping program has dealt with what it read.
    bool empty = ::ioctl(fd, TIOCINQ, &unread) == 0 && unread == 0;
    quietReadings = empty && ProcessState(pid) == 'S' ? quietReadings + 1 : 0;
    if (quietReadings >= 2 || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::close(fd);
  return quietReadings >= 2;
}

int PtyHarness::PanePid() {
  // The pane runs the reporting shell; the program is its only child.
  std::string shell = PaneFormat("#{pane_pid}");
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  int pid = 0;
  children >> pid;
  return pid;
}

}  // namespace kal::e2e
