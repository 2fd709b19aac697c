// The console on the real curses terminal under tmux: key sequences decoded into PC key codes,
// pop-up frames drawn with the right glyphs and colours, resizing, the periodic tick, and the
// terminal given back on every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "e2e/pty_harness.h"

namespace kal::e2e {
namespace {

constexpr int kTimeoutMs = 5000;

// ANSI colour numbers of the PC colours the pop-up uses.
constexpr int kAnsiBlack = 0, kAnsiBlue = 4, kAnsiRed = 1, kAnsiLightGrey = 7, kAnsiBrightCyan = 14,
              kAnsiBrightYellow = 11, kAnsiBrightWhite = 15, kAnsiCyan = 6, kAnsiYellow = 3;

Launch KeyEchoLaunch(std::string term, std::string lang = "C.UTF-8") {
  return Launch{
      KALDERON_KEYECHO, {}, {{"TERM", std::move(term)}, {"LANG", std::move(lang)}, {"LC_ALL", ""}}};
}

class KeyEcho : public ::testing::Test {
 protected:
  void StartWith(const Launch& launch) {
    ASSERT_TRUE(tmux.Start(launch));
    ASSERT_TRUE(tmux.WaitForText("KEYECHO READY", kTimeoutMs)) << tmux.ScreenText();
    ASSERT_TRUE(tmux.WaitForText("KEYS", kTimeoutMs)) << tmux.ScreenText();
  }
  // Sends the bytes of one key press and waits for its code to be echoed.
  void ExpectKey(const std::string& bytes, const std::string& hex) {
    tmux.Send(bytes);
    EXPECT_TRUE(tmux.WaitForText("KEY " + hex, kTimeoutMs)) << testing::PrintToString(bytes) << "\n"
                                                            << tmux.ScreenText();
  }
  // Waits until the text shows `count` times on the screen.
  bool WaitForCount(const std::string& text, int count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      tmux.Capture();
      std::string screen = tmux.ScreenText();
      int found = 0;
      for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1))
        ++found;
      if (found >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  PtyHarness tmux;
};

TEST_F(KeyEcho, KeySequencesBecomePcKeyCodes) {
  StartWith(KeyEchoLaunch("tmux-256color"));
  ExpectKey("\x1bx", "2D00");           // Alt-X as Esc x
  ExpectKey("\x1b\x1b[19~", "6F00");    // Esc sent with F8, as Meta: Alt-F8
  ExpectKey("\x1b\x1bOP", "3B00");      // Esc sent with F1: Esc, then F1 itself
  ExpectKey("\x1b\x1b[12~", "3C00");    // and with F2 in its tilde form: F2
  ExpectKey("\x1b[1;3P", "6800");       // xterm's own Alt-F1
  ExpectKey("\x1b[19;3~", "6F00");      // xterm's Alt-F8
  ExpectKey("\x1b[1;5F", "7500");       // Ctrl-End
  ExpectKey("\x1b[2~", "5200");         // Ins
  ExpectKey("\x03", "0003");            // Ctrl-C is a key, not a signal
  ExpectKey("\x1a", "001A");            // and so is Ctrl-Z
  ExpectKey("\x1b", "001B");            // a lone Esc, after the short delay
  ExpectKey("\x1b[99~\x1b[A", "4800");  // an unknown sequence leaks nothing; Up follows
  tmux.Capture();
  EXPECT_EQ(tmux.ScreenText().find("KEY 0039"), std::string::npos) << tmux.ScreenText();
  EXPECT_EQ(tmux.ScreenText().find("KEY 007E"), std::string::npos) << tmux.ScreenText();
  tmux.Send("q");
  EXPECT_EQ(tmux.WaitForExit(kTimeoutMs), 0);
  EXPECT_TRUE(tmux.WaitForText("keyecho done", kTimeoutMs)) << tmux.ScreenText();
  EXPECT_EQ(tmux.PaneFormat("#{alternate_on}"), "0");
}

TEST_F(KeyEcho, AKeyPressedAfterAnEscIsAKeyOfItsOwn) {
  // Once the Esc shows, the key after it comes in another read: plain F8 and a plain x, never
  // Alt-F8 or Alt-X, however soon after the Esc.
  StartWith(KeyEchoLaunch("tmux-256color"));
  ExpectKey("\x1b", "001B");
  ExpectKey("\x1b[19~", "4200");
  tmux.Send("\x1b");
  ASSERT_TRUE(WaitForCount("KEY 001B", 2)) << tmux.ScreenText();
  ExpectKey("x", "0078");
  tmux.Capture();
  EXPECT_EQ(tmux.ScreenText().find("KEY 6F00"), std::string::npos) << tmux.ScreenText();
  EXPECT_EQ(tmux.ScreenText().find("KEY 2D00"), std::string::npos) << tmux.ScreenText();
  tmux.Send("q");
  EXPECT_EQ(tmux.WaitForExit(kTimeoutMs), 0);
}

// The pop-up (20,5)-(60,20), title " KEYS " in yellow on blue (0x1E), frame light cyan on
// blue (0x1B), interior white on blue.
void ExpectPopupFrame(PtyHarness& tmux, const char* const glyphs[6]) {
  tmux.Capture();
  EXPECT_EQ(tmux.Cell(20, 5).text, glyphs[0]) << tmux.ScreenText();
  EXPECT_EQ(tmux.Cell(21, 5).text, glyphs[1]);
  EXPECT_EQ(tmux.Cell(60, 5).text, glyphs[2]);
  EXPECT_EQ(tmux.Cell(20, 12).text, glyphs[3]);
  EXPECT_EQ(tmux.Cell(60, 12).text, glyphs[3]);
  EXPECT_EQ(tmux.Cell(20, 20).text, glyphs[4]);
  EXPECT_EQ(tmux.Cell(60, 20).text, glyphs[5]);
  EXPECT_EQ(tmux.Cell(59, 20).text, glyphs[1]);
  EXPECT_EQ(tmux.RowText(5).substr(tmux.RowText(5).find(" KEYS "), 6), " KEYS ");
}

TEST_F(KeyEcho, DoubleFrameInSixteenColours) {
  StartWith(KeyEchoLaunch("tmux-256color"));
  const char* const kDouble[6] = {"╔", "═", "╗", "║", "╚", "╝"};
  ExpectPopupFrame(tmux, kDouble);
  CellColours frame = tmux.ColoursAt(20, 5);
  EXPECT_EQ(frame.fg, kAnsiBrightCyan);
  EXPECT_EQ(frame.bg, kAnsiBlue);
  CellColours titleColours = tmux.ColoursAt(38, 5);
  EXPECT_EQ(tmux.Cell(38, 5).text, "K");
  EXPECT_EQ(titleColours.fg, kAnsiBrightYellow);
  EXPECT_EQ(titleColours.bg, kAnsiBlue);
  EXPECT_EQ(tmux.ColoursAt(30, 10).fg, kAnsiBrightWhite);
  EXPECT_EQ(tmux.ColoursAt(30, 10).bg, kAnsiBlue);
  EXPECT_EQ(tmux.ColoursAt(5, 10).fg, kAnsiLightGrey);  // outside: light grey on black
  EXPECT_EQ(tmux.ColoursAt(5, 10).bg, kAnsiBlack);
  EXPECT_FALSE(frame.bold);
  // the bottom-right cell is drawn too, without scrolling the screen
  EXPECT_EQ(tmux.Cell(80, 25).text, "#");
  EXPECT_EQ(tmux.ColoursAt(80, 25).fg, kAnsiBrightYellow);
  EXPECT_EQ(tmux.ColoursAt(80, 25).bg, kAnsiRed);
  EXPECT_NE(tmux.RowText(1).find("KEYECHO READY"), std::string::npos);
}

TEST_F(KeyEcho, EightColourTerminalShowsBrightColoursAsBold) {
  StartWith(KeyEchoLaunch("screen"));
  const char* const kDouble[6] = {"╔", "═", "╗", "║", "╚", "╝"};
  ExpectPopupFrame(tmux, kDouble);
  CellColours frame = tmux.ColoursAt(20, 5);
  EXPECT_EQ(frame.fg, kAnsiCyan);
  EXPECT_TRUE(frame.bold);
  EXPECT_EQ(frame.bg, kAnsiBlue);
  EXPECT_EQ(tmux.ColoursAt(38, 5).fg, kAnsiYellow);
  EXPECT_TRUE(tmux.ColoursAt(38, 5).bold);
  EXPECT_FALSE(tmux.ColoursAt(5, 10).bold);
}

TEST_F(KeyEcho, WithoutUtf8LinesComeFromTheAlternateCharacterSet) {
  StartWith(KeyEchoLaunch("tmux-256color", "C"));
  // tmux shows the terminal's line-drawing set as single lines
  const char* const kSingle[6] = {"┌", "─", "┐", "│", "└", "┘"};
  ExpectPopupFrame(tmux, kSingle);
}

TEST_F(KeyEcho, MonochromeTerminalStaysReadable) {
  StartWith(KeyEchoLaunch("vt100"));
  tmux.Capture();
  EXPECT_EQ(tmux.Cell(38, 5).text, "K");
  EXPECT_TRUE(tmux.ColoursAt(30, 10).reverse);  // the blue interior: reverse video
  EXPECT_FALSE(tmux.ColoursAt(5, 10).reverse);  // black background: normal
  EXPECT_EQ(tmux.ColoursAt(30, 10).fg, -1);     // no colour sent at all
  ExpectKey("\x1b[2~", "5200");
}

TEST_F(KeyEcho, TooSmallTerminalAsksToEnlargeThenRedrawsWholeAndTakesTheKeysTypedMeanwhile) {
  StartWith(KeyEchoLaunch("tmux-256color"));
  ExpectKey("a", "0061");
  tmux.Resize(70, 20);
  ASSERT_TRUE(tmux.WaitForText("kalderon needs a terminal of at least 80x25 — please enlarge it",
                               kTimeoutMs))
      << tmux.ScreenText();
  tmux.Capture();
  EXPECT_EQ(tmux.ScreenText().find("KEYECHO"), std::string::npos);
  tmux.Send("b");  // a key typed while nothing can be seen is kept for the whole screen
  ASSERT_TRUE(tmux.WaitUntilKeysTaken(kTimeoutMs));
  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitForTextGone("please enlarge", kTimeoutMs)) << tmux.ScreenText();
  ASSERT_TRUE(tmux.WaitForText("KEYECHO READY", kTimeoutMs)) << tmux.ScreenText();
  const char* const kDouble[6] = {"╔", "═", "╗", "║", "╚", "╝"};
  ExpectPopupFrame(tmux, kDouble);
  ASSERT_TRUE(tmux.WaitForText("KEY 0062", kTimeoutMs)) << tmux.ScreenText();
  EXPECT_EQ(tmux.ColoursAt(30, 10).bg, kAnsiBlue);
  ExpectKey("c", "0063");
}

TEST_F(KeyEcho, TickRunsAboutEighteenTimesASecondWhileWaitingForKeys) {
  StartWith(KeyEchoLaunch("tmux-256color"));
  auto ticksNow = [this] {
    tmux.Capture();
    std::string row = tmux.RowText(25);
    size_t at = row.find("TICKS ");
    return at == std::string::npos ? -1L : std::atol(row.c_str() + at + 6);
  };
  ASSERT_TRUE(tmux.WaitForText("TICKS", kTimeoutMs));
  // Each reading of the counter lies somewhere between the clock readings around it, so the
  // rate lies between the counts over the longest and over the shortest span they allow.
  using Clock = std::chrono::steady_clock;
  auto firstFrom = Clock::now();
  long first = ticksNow();
  auto firstTo = Clock::now();
  long second = first;
  Clock::time_point secondFrom, secondTo;
  while (second < first + 27) {  // about a second and a half of ticks
    secondFrom = Clock::now();
    second = ticksNow();
    secondTo = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_LT(secondTo - firstTo, std::chrono::milliseconds(kTimeoutMs)) << first << " " << second;
  }
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  double ticks = static_cast<double>(second - first);
  EXPECT_GT(ticks / seconds(secondFrom - firstTo), 12.0) << first << " " << second;
  EXPECT_LT(ticks / seconds(secondTo - firstFrom), 25.0) << first << " " << second;
}

class KeyEchoSignals : public KeyEcho, public ::testing::WithParamInterface<int> {};

// The last of two texts in the program's output is the one after which the other is absent.
bool ComesLast(const std::string& output, const std::string& later, const std::string& earlier) {
  size_t at = output.rfind(later);
  return at != std::string::npos &&
         (output.rfind(earlier) == std::string::npos || output.rfind(earlier) < at);
}

// Killed by a signal, the program first gives the terminal back (the normal screen, its
// cursor shown again in the user's style); then it ends by that signal.
TEST_P(KeyEchoSignals, TerminalRestoredThenEndsBySignal) {
  StartWith(KeyEchoLaunch("tmux-256color"));
  tmux.StartRecording();
  ExpectKey("i", "0069");  // insert cursor: a block
  ExpectKey("h", "0068");  // then hidden
  EXPECT_EQ(tmux.PaneFormat("#{alternate_on}"), "1");
  EXPECT_EQ(tmux.PaneFormat("#{cursor_flag}"), "0");
  int pid = tmux.PanePid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(::kill(pid, GetParam()), 0);
  EXPECT_EQ(tmux.WaitForExit(kTimeoutMs), 128 + GetParam());
  EXPECT_EQ(tmux.PaneFormat("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.PaneFormat("#{cursor_flag}"), "1");
  std::string output = tmux.RecordedOutput();
  EXPECT_TRUE(ComesLast(output, "\x1b[?25h", "\x1b[?25l")) << testing::PrintToString(output);
  EXPECT_TRUE(ComesLast(output, "\x1b[0 q", "\x1b[2 q")) << testing::PrintToString(output);
}

TEST_F(KeyEcho, CursorStylesForInsertAndOverwriteAndBackOnExit) {
  StartWith(KeyEchoLaunch("tmux-256color"));
  tmux.StartRecording();
  ExpectKey("i", "0069");
  EXPECT_TRUE(tmux.WaitForOutput("\x1b[2 q", kTimeoutMs));  // block
  ExpectKey("o", "006F");
  EXPECT_TRUE(tmux.WaitForOutput("\x1b[4 q", kTimeoutMs));  // underline
  tmux.Send("q");
  EXPECT_EQ(tmux.WaitForExit(kTimeoutMs), 0);
  EXPECT_TRUE(tmux.WaitForOutput("\x1b[?1049l", kTimeoutMs));
  std::string output = tmux.RecordedOutput();
  EXPECT_TRUE(ComesLast(output, "\x1b[0 q", "\x1b[4 q")) << testing::PrintToString(output);
  EXPECT_NE(output.find("\x1b[?1049l"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, KeyEchoSignals,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT),
                         [](const auto& p) { return std::to_string(p.param); });

}  // namespace
}  // namespace kal::e2e
