#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include "platform/terminal/curses_terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/common/cp437.h"
#include "platform/common/signal_events.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal_frame.h"

namespace kal::platform {
namespace {

// How long the rest of a key's sequence may take after its Esc; a lone Esc waits this long.
constexpr int64_t kEscapeDelayMicros = 40'000;

constexpr std::string_view kTooSmallUtf8 =
    "kalderon needs a terminal of at least 80x25 \u2014 please enlarge it";
constexpr std::string_view kTooSmallAscii =
    "kalderon needs a terminal of at least 80x25 - please enlarge it";

// PC colour numbers 0-7 in the terminal's (ANSI) order.
constexpr std::array<short, 8> kAnsiForPc = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                             COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Crashes, and the other signals whose default ends the process: the terminal is given back
// from the handler (and the crash action run), then the process ends
// by the signal. The signals that ask the run to end (SIGHUP, SIGTERM, SIGQUIT, SIGINT) are
// events the wait acts on instead (signal_events), so that the run can save before it ends.
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,    SIGILL,  SIGSYS,
                                 SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGXCPU, SIGPWR};
constexpr size_t kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// What a signal handler needs to give the terminal back. A handler may only write bytes and
// set terminal modes, so the bytes are prepared when the terminal starts. This is the one
// piece of process-wide state here: a signal handler can reach nothing else.
struct EmergencyRestore {
  volatile sig_atomic_t armed = 0;
  termios shellModes{};
  std::array<char, 512> bytes{};
  size_t length = 0;
};
EmergencyRestore gEmergency;
// Set by SetCrashAction before the handlers are installed; only read in the handler.
void (*volatile gCrashAction)() noexcept = nullptr;

extern "C" void OnFatalSignal(int signalNumber) {
  if (gEmergency.armed) {
    gEmergency.armed = 0;
    ssize_t written = ::write(STDOUT_FILENO, gEmergency.bytes.data(), gEmergency.length);
    (void)written;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &gEmergency.shellModes);
  }
  // What the program does besides (a transmitter keyed through rigctld released).
  if (auto action = gCrashAction) action();
  // SA_RESETHAND put the default action back: raising again ends the process the usual way.
  ::raise(signalNumber);
}

int64_t NowMicros() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

// A terminfo string, or empty when the terminal lacks it.
std::string Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// Terminfo strings without their padding marks ("$<5>"), for writing them directly.
std::string WithoutPadding(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      size_t end = s.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool TermLooksLikeXterm(const char* term) {
  static constexpr const char* kFamilies[] = {"xterm",     "screen", "tmux",    "rxvt",
                                              "alacritty", "kitty",  "foot",    "st-",
                                              "vte",       "gnome",  "konsole", "wezterm"};
  for (const char* family : kFamilies) {
    if (std::strncmp(term, family, std::strlen(family)) == 0) return true;
  }
  return false;
}

// The alternate character set's glyph for each line-drawing glyph of cp437 (valid once curses
// has started: the ACS values are read from the terminal's description).
chtype AcsFor(LineGlyph glyph) {
  const chtype acs[] = {
      0,          ACS_VLINE,   ACS_HLINE,  ACS_ULCORNER, ACS_URCORNER, ACS_LLCORNER, ACS_LRCORNER,
      ACS_LTEE,   ACS_RTEE,    ACS_TTEE,   ACS_BTEE,     ACS_PLUS,     ACS_CKBOARD,  ACS_BLOCK,
      ACS_DEGREE, ACS_PLMINUS, ACS_BULLET, ACS_UARROW,   ACS_DARROW,   ACS_RARROW,   ACS_LARROW};
  static_assert(std::size(acs) == static_cast<size_t>(LineGlyph::LeftArrow) + 1);
  return acs[static_cast<size_t>(glyph)];
}

}  // namespace

struct CursesTerminal::State {
  SCREEN* screen = nullptr;
  bool active = false;
  bool utf8 = false;
  // DECSCUSR cursor styles: "set" takes the style number; empty when the terminal has none.
  std::string styleSet;
  std::array<struct sigaction, kSignalCount> previousActions{};

  FrameCodes codes;      // the terminal's control strings
  FrameState frame;      // what the terminal shows
  std::string out;       // the frame being built, sent in one write
  ScreenCells wanted{};  // the cell model as last presented
  int cursorColumn = 1;
  int cursorRow = 1;
  CursorStyle style = CursorStyle::Normal;
  bool tooSmall = false;
  bool havePresented = false;

  KeyInput input;  // bytes read but not yet decoded
  int64_t lastByteAt = 0;
  // Readable once another thread posted news; the waits poll it.
  int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
};

namespace {

// The bytes given to the terminal all at once: a whole frame in one write.
void Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd fd = {STDOUT_FILENO, POLLOUT, 0};
      ::poll(&fd, 1, 100);
    } else {
      return;  // the terminal went away: the next read tells
    }
  }
}

void SendBuilt(CursesTerminal::State& s) {
  Send(s.out);
  s.out.clear();
}

// The cursor's visibility (0-2) and style number (-1: leave it) for a cursor style.
void CursorLook(const CursesTerminal::State& s, int& visibility, int& style) {
  const bool styles = !s.styleSet.empty();
  visibility = 1;
  style = -1;
  switch (s.style) {
    case CursorStyle::Hidden:
      visibility = 0;
      return;
    case CursorStyle::Insert:  // a full block
      if (styles) {
        style = 2;
      } else {
        visibility = 2;
      }
      return;
    case CursorStyle::Overwrite:  // an underline
      if (styles) style = 4;
      return;
    case CursorStyle::Normal:  // the terminal's own cursor, given back once it was changed
      if (s.frame.style > 0) style = 0;
      return;
  }
}

bool TerminalTooSmall() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0) {
    int rows, columns;
    getmaxyx(stdscr, rows, columns);
    return rows < kScreenRows || columns < kScreenColumns;
  }
  return size.ws_row < kScreenRows || size.ws_col < kScreenColumns;
}

// Whether writing the bottom right cell would scroll a terminal of just 80x25.
bool LastCellScrolls() {
  winsize size{};
  const bool exact = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row == kScreenRows &&
                     size.ws_col == kScreenColumns;
  return exact && tigetflag("am") > 0 && tigetflag("xenl") <= 0;
}

void ShowTooSmall(CursesTerminal::State& s) {
  FrameState& f = s.frame;
  BuildPlain(s.codes, f, s.out);
  s.out += s.codes.clear;
  s.out += s.utf8 ? kTooSmallUtf8 : kTooSmallAscii;
  s.out += s.codes.hide;
  f.visibility = 0;
  f.shownValid = false;
  f.cursor = -1;
  SendBuilt(s);
}

// Mirrors the wanted cells: only what changed is sent, all of it in one write.
void Draw(CursesTerminal::State& s) {
  const int y = std::clamp(s.cursorRow, 1, kScreenRows) - 1;
  const int x = std::clamp(s.cursorColumn, 1, kScreenColumns) - 1;
  int visibility, style;
  CursorLook(s, visibility, style);
  BuildFrame(s.codes, s.frame, s.wanted, y * kScreenColumns + x, visibility, style, s.out);
  SendBuilt(s);
}

void OnResize(CursesTerminal::State& s) {
  s.tooSmall = TerminalTooSmall();
  if (s.tooSmall) {
    ShowTooSmall(s);
    return;
  }
  // Whatever the terminal did to its contents while resizing, paint everything again.
  s.codes.lastCellScrolls = LastCellScrolls();
  s.frame.shownValid = false;
  s.frame.lookKnown = false;
  s.frame.visibility = -1;
  if (s.havePresented) Draw(s);
}

// NO_COLOR set to any non-empty value asks for no colours (https://no-color.org): the screen
// is drawn as on a terminal without them.
bool ColoursRefused() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour != nullptr && *noColour != '\0';
}

// A capability with numbers filled in, without padding; empty when the terminal lacks it.
std::string Filled(const std::string& capability, int a, int b = 0) {
  if (capability.empty()) return {};
  const char* text = tiparm(capability.c_str(), a, b);
  return text == nullptr ? std::string() : WithoutPadding(text);
}

std::string MoveWithAddress(const FrameCodes& codes, int row, int column) {
  return Filled(codes.cursorAddress, row, column);
}

// The colours the terminal can show, and the strings that set them for each PC colour:
// the ANSI colour strings, or the older ones numbered in the PC's own order.
void PrepareColours(FrameCodes& codes) {
  codes.colours = ColourMode::None;
  if (ColoursRefused() || !has_colors()) return;
  const int colours = tigetnum("colors");
  const int pairs = tigetnum("pairs");
  std::string foreground = Capability("setaf"), background = Capability("setab");
  const bool ansi = !foreground.empty() && !background.empty();
  if (!ansi) foreground = Capability("setf"), background = Capability("setb");
  if (foreground.empty() || background.empty()) return;
  if (colours >= 16 && pairs >= 129) {
    codes.colours = ColourMode::Sixteen;
  } else if (colours >= 8 && pairs >= 64) {
    codes.colours = ColourMode::Eight;
  } else {
    return;
  }
  const int count = codes.colours == ColourMode::Sixteen ? 16 : 8;
  for (int pc = 0; pc < count; ++pc) {
    const int number = ansi ? kAnsiForPc[pc & 7] + (pc >= 8 ? 8 : 0) : pc;
    codes.foreground[static_cast<size_t>(pc)] = Filled(foreground, number);
    if (pc < 8) codes.background[static_cast<size_t>(pc)] = Filled(background, number);
  }
}

// Where the terminal's pairs of (line glyph letter, its own letter) hold a glyph letter.
size_t AlternateLetterAt(const std::string& pairs, chtype letter) {
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
    if (static_cast<unsigned char>(pairs[i]) == letter) return i;
  }
  return std::string::npos;
}

// Each code page 437 character as this locale and terminal show it: UTF-8, or plain ASCII
// with the line glyphs from the alternate character set where the terminal has them.
void PrepareGlyphs(FrameCodes& codes, bool utf8) {
  const std::string pairs = Capability("acsc");
  for (int ch = 0; ch < 256; ++ch) {
    Glyph& g = codes.glyphs[static_cast<size_t>(ch)];
    const auto byte = static_cast<uint8_t>(ch);
    if (utf8) {
      const std::string text =
          Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&byte), 1));
      g.size = static_cast<uint8_t>(std::min(text.size(), g.bytes.size()));
      std::memcpy(g.bytes.data(), text.data(), g.size);
      continue;
    }
    // The line glyph's letter in the terminal's alternate set, when its description has it;
    // else the plain stand-in.
    const chtype acs = AcsFor(Cp437LineGlyph(byte));
    const size_t at = acs == 0 ? std::string::npos : AlternateLetterAt(pairs, acs & A_CHARTEXT);
    g.size = 1;
    g.alternate = at != std::string::npos;
    g.bytes[0] = g.alternate ? pairs[at + 1] : Cp437ToAscii(byte);
  }
}

void PrepareCodes(CursesTerminal::State& s) {
  FrameCodes& c = s.codes;
  PrepareColours(c);
  PrepareGlyphs(c, s.utf8);
  c.reset = WithoutPadding(Capability("sgr0"));
  c.bold = WithoutPadding(Capability("bold"));
  c.blink = WithoutPadding(Capability("blink"));
  c.reverse = WithoutPadding(Capability("rev"));
  c.alternateOn = WithoutPadding(Capability("smacs"));
  c.alternateOff = WithoutPadding(Capability("rmacs"));
  c.clear = WithoutPadding(Capability("clear"));
  c.eraseLine = WithoutPadding(Capability("el"));
  c.backColourErase = tigetflag("bce") > 0;
  c.hide = WithoutPadding(Capability("civis"));
  c.show = WithoutPadding(Capability("cnorm"));
  c.veryVisible = WithoutPadding(Capability("cvvis"));
  for (int n : {0, 2, 4}) c.style[static_cast<size_t>(n)] = Filled(s.styleSet, n);
  c.cursorAddress = Capability("cup");
  c.moveTo = MoveWithAddress;
  c.lastCellScrolls = LastCellScrolls();
}

// The bytes that give the terminal back from a signal handler: plain attributes and colours,
// the user's cursor, the normal screen.
void PrepareEmergencyBytes(const CursesTerminal::State& s) {
  std::string bytes = WithoutPadding(Capability("sgr0")) + WithoutPadding(Capability("op"));
  if (!s.styleSet.empty()) {
    const char* reset = tiparm(s.styleSet.c_str(), 0);
    if (reset != nullptr) bytes += reset;
  }
  // The cursor is shown after leaving the alternate screen, which may bring back its own.
  bytes += WithoutPadding(Capability("rmcup")) + WithoutPadding(Capability("cnorm"));
  bytes.resize(std::min(bytes.size(), gEmergency.bytes.size()));
  std::memcpy(gEmergency.bytes.data(), bytes.data(), bytes.size());
  gEmergency.length = bytes.size();
}

void InstallSignalHandlers(CursesTerminal::State& s) {
  for (size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(kFatalSignals[i], &action, &s.previousActions[i]);
  }
}

void RemoveSignalHandlers(CursesTerminal::State& s) {
  for (size_t i = 0; i < kSignalCount; ++i) {
    sigaction(kFatalSignals[i], &s.previousActions[i], nullptr);
  }
}

// The next decoded key from the bytes read so far, if one is complete.
std::optional<KeyCode> TakeKey(CursesTerminal::State& s) {
  // Keys typed while the screen cannot be shown would act unseen: they are kept, and taken
  // in order once the screen is whole again.
  if (s.tooSmall) return std::nullopt;
  while (!s.input.bytes.empty()) {
    const bool moreMayCome = NowMicros() - s.lastByteAt < kEscapeDelayMicros;
    DecodedKey d = TakeDecodedKey(s.input, moreMayCome);
    if (d.kind == DecodedKey::Kind::NeedMore) return std::nullopt;
    if (d.kind == DecodedKey::Kind::Skip) continue;
    return d.key;
  }
  return std::nullopt;
}

// The size the terminal has now, given to ncurses, then the screen drawn again for it.
void FollowResize(CursesTerminal::State& s) {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  OnResize(s);
}

enum class Input : uint8_t { Bytes, Nothing, News, Gone };

void DrainWake(const CursesTerminal::State& s) {
  uint64_t count = 0;
  ssize_t n = ::read(s.wakeFd, &count, sizeof count);
  (void)n;
}

// Waits at most waitMs for key bytes, a signal or news from another thread. End of input, a
// hang-up and a read error all mean that the terminal went away.
Input WaitForInput(CursesTerminal::State& s, int waitMs) {
  pollfd fds[3] = {
      {STDIN_FILENO, POLLIN, 0}, {s.wakeFd, POLLIN, 0}, {SignalWakeDescriptor(), POLLIN, 0}};
  const nfds_t count = fds[2].fd >= 0 ? 3 : 2;
  if (::poll(fds, count, waitMs) < 0) return Input::Nothing;  // a signal: the caller looks
  if (count == 3 && fds[2].revents != 0) {
    DrainSignalWake();
    if (TakeResize()) FollowResize(s);
  }
  const bool news = fds[1].revents != 0;
  if (news) DrainWake(s);
  const short ready = fds[0].revents;
  if (ready & POLLIN) {
    char bytes[256];
    ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      AppendRead(s.input, std::string_view(bytes, static_cast<size_t>(n)));
      s.lastByteAt = NowMicros();
      return Input::Bytes;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Input::Nothing;
    return Input::Gone;
  }
  if (ready & (POLLHUP | POLLERR | POLLNVAL)) return Input::Gone;
  return news ? Input::News : Input::Nothing;
}

}  // namespace

void SetCrashAction(void (*action)() noexcept) {
  gCrashAction = action;
}

bool LocaleIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

std::string TextForLocale(std::string_view cp437) {
  return LocaleIsUtf8() ? Cp437ToUtf8(cp437) : Cp437ToAsciiText(cp437);
}

CursesTerminal::CursesTerminal() : s_(std::make_unique<State>()) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw TerminalUnavailable("standard input and output must be a terminal");
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') throw TerminalUnavailable("TERM is not set");
  ::tcgetattr(STDIN_FILENO, &gEmergency.shellModes);

  // Our handlers go in first, so that ncurses leaves these signals (and SIGWINCH) to us.
  InstallSignalHandlers(*s_);
  InstallSignalEvents();
  s_->screen = newterm(nullptr, stdout, stdin);
  if (s_->screen == nullptr) {
    RemoveSignalEvents();
    RemoveSignalHandlers(*s_);
    throw TerminalUnavailable(std::string("unknown terminal type '") + term + "'");
  }
  set_term(s_->screen);
  if (Capability("cup").empty()) {
    endwin();
    delscreen(s_->screen);
    s_->screen = nullptr;
    RemoveSignalEvents();
    RemoveSignalHandlers(*s_);
    throw TerminalUnavailable(std::string("the terminal '") + term + "' cannot place the cursor");
  }
  s_->active = true;
  raw();  // Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q arrive as keys
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // the key decoder reads the raw sequences
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  // Every update is finished in one go: no look at the keyboard (two polls) on each.
  typeahead(-1);
  s_->utf8 = LocaleIsUtf8();
  std::string set = Capability("Ss");
  if (!set.empty()) {
    s_->styleSet = set;
  } else if (TermLooksLikeXterm(term)) {
    s_->styleSet = "\x1b[%p1%d q";
  }
  PrepareCodes(*s_);
  // ncurses' own start (the alternate screen, the line glyphs' character set) goes out with
  // its one update, of a blank screen; every frame after it is this program's.
  refresh();
  PrepareEmergencyBytes(*s_);
  gEmergency.armed = 1;
  s_->tooSmall = TerminalTooSmall();
  if (s_->tooSmall) ShowTooSmall(*s_);
}

CursesTerminal::~CursesTerminal() {
  Restore();
  if (s_->screen != nullptr) delscreen(s_->screen);
  if (s_->wakeFd >= 0) ::close(s_->wakeFd);
}

void CursesTerminal::Restore() {
  if (!s_->active) return;
  s_->active = false;
  gEmergency.armed = 0;
  State& s = *s_;
  // Plain rendition and colours, the terminal's own cursor, then ncurses' end, which leaves
  // the cursor at the bottom left as it was told.
  BuildPlain(s.codes, s.frame, s.out);
  s.out += WithoutPadding(Capability("op"));
  if (s.frame.style > 0) s.out += s.codes.style[0];
  s.out += s.codes.show;
  SendBuilt(s);
  curs_set(1);
  mvcur(-1, -1, LINES - 1, 0);
  endwin();
  std::fflush(stdout);
  RemoveSignalHandlers(*s_);
  RemoveSignalEvents();
}

void CursesTerminal::Present(const ScreenCells& cells, int cursorColumn, int cursorRow,
                             CursorStyle style) {
  if (!s_->active) return;
  State& s = *s_;
  s.wanted = cells;
  s.cursorColumn = cursorColumn;
  s.cursorRow = cursorRow;
  s.style = style;
  s.havePresented = true;
  if (s.tooSmall) return;
  Draw(s);
}

std::optional<KeyCode> CursesTerminal::ReadKey(int timeoutMs) {
  if (!s_->active) return std::nullopt;
  State& s = *s_;
  const int64_t deadline = NowMicros() + static_cast<int64_t>(std::max(timeoutMs, 0)) * 1000;
  for (;;) {
    if (PendingStopSignal() != 0) return std::nullopt;
    if (auto key = TakeKey(s)) return key;
    const int64_t now = NowMicros();
    int64_t until = deadline;
    // Bytes of an unfinished sequence are decided once the escape delay has passed.
    if (!s.input.bytes.empty() && !s.tooSmall) {
      until = std::min(until, s.lastByteAt + kEscapeDelayMicros);
    }
    const int waitMs = static_cast<int>(std::max<int64_t>((until - now + 999) / 1000, 0));
    switch (WaitForInput(s, waitMs)) {
      case Input::Bytes:
        continue;
      case Input::Gone:
        // Nothing more can come: the run ends as on a hang-up, whether or not one was sent.
        RequestStop(SIGHUP);
        return std::nullopt;
      case Input::News:
        return TakeKey(s);
      case Input::Nothing:
        if (NowMicros() >= deadline && PendingStopSignal() == 0) return TakeKey(s);
        continue;
    }
  }
}

void CursesTerminal::PostWake() {
  Terminal::PostWake();
  const uint64_t one = 1;
  ssize_t n = ::write(s_->wakeFd, &one, sizeof one);
  (void)n;
}

void CursesTerminal::Sleep(Clock&, int64_t micros) {
  if (WakePosted() || micros <= 0) return;
  pollfd fd = {s_->wakeFd, POLLIN, 0};
  timespec timeout{static_cast<time_t>(micros / 1'000'000),
                   static_cast<long>(micros % 1'000'000 * 1000)};
  // A signal ends the sleep as well: the caller looks for a stop.
  if (::ppoll(&fd, 1, &timeout, nullptr) > 0) DrainWake(*s_);
}

int CursesTerminal::PendingStop() {
  return PendingStopSignal();
}

void CursesTerminal::Beep() {
  if (s_->active) beep();
}

}  // namespace kal::platform
