// Letters typed on a UTF-8 keyboard, through a real terminal: each arrives whole, a letter that
// cp437 has is stored as its cp437 capital, one it lacks as its plain capital, and the Cabrillo
// export spells the cp437 letters in plain ASCII.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/pty_harness.h"

namespace kal::e2e {
namespace {

constexpr int kTimeoutMs = 5000;

// Binary mode keeps the CR LF pairs and cp437 bytes as they are on disk. A file that can't be
// opened reads as an empty string, so the caller's comparison is what fails.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Utf8Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "kalderon-e2e-XXXXXX").string();
    dir = mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Waiting for the text first keeps the Esc from reaching an earlier screen, and waiting until it
  // goes keeps later keys out of this one. A failed ASSERT returns only from this helper, hence
  // the ASSERT_NO_FATAL_FAILURE around its calls.
  void CloseWithEsc(const std::string& shown) {
    ASSERT_TRUE(tmux.WaitForText(shown, kTimeoutMs)) << tmux.ScreenText();
    tmux.Send("\x1b");
    ASSERT_TRUE(tmux.WaitForTextGone(shown, kTimeoutMs)) << tmux.ScreenText();
  }
  std::filesystem::path dir;
  PtyHarness tmux;
};

TEST_F(Utf8Keyboard, HeaderLettersAreStoredAsCp437CapitalsAndExportedAsAscii) {
  Launch launch{KALDERON_BINARY, {"test"}, {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}}};
  launch.workingDir = dir.string();
  ASSERT_TRUE(tmux.Start(launch));
  ASSERT_TRUE(tmux.WaitForText("TEST.LOG  &  TEST.PAR", kTimeoutMs)) << tmux.ScreenText();

  tmux.Send("YU1ABC\rBC\r");
  // A hex escape takes in every hex digit after it: unsplit, \xBD and the e of "eljko" would read
  // as \xBDe.
  tmux.Send(
      "\xC4\x8Cuk \xC5\xBD"
      "eljko M\xC3\xBC"
      "ller\r");  // Čuk Željko Müller
  tmux.Send(
      "\xC5\xA0"
      "etali\xC5\xA1"
      "te 1, \xC4\x90"
      "akovo\r");  // Šetalište 1, Đakovo
  // The first Enter leaves a field empty, which is the blank line before B in TEST.PAR.
  tmux.Send("\rB\r");
  ASSERT_TRUE(tmux.WaitForText("Enter to accept", kTimeoutMs)) << tmux.ScreenText();
  tmux.Capture();
  EXPECT_NE(tmux.ScreenText().find("CUK ZELJKO MÜLLER"), std::string::npos) << tmux.ScreenText();
  EXPECT_NE(tmux.ScreenText().find("SETALISTE 1, DAKOVO"), std::string::npos) << tmux.ScreenText();
  tmux.Send("\r");
  ASSERT_NO_FATAL_FAILURE(CloseWithEsc("H E L P"));
  ASSERT_NO_FATAL_FAILURE(CloseWithEsc("TIME OK?"));

  tmux.Send("CABRILLO\r");
  ASSERT_TRUE(tmux.WaitForText("CABRILLO READY", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("\x1bx");  // Alt-X
  ASSERT_TRUE(tmux.WaitForText("Are you sure ?  (Y/N)", kTimeoutMs)) << tmux.ScreenText();
  tmux.Send("y");
  ASSERT_EQ(tmux.WaitForExit(kTimeoutMs), 0) << tmux.ScreenText();

  // With position 0, rfind can match only at the start, so this is a prefix test. Ü is the single
  // cp437 byte 9A here.
  std::string par = ReadBytes(dir / "TEST.PAR");
  EXPECT_EQ(par.rfind("YU1ABC\r\nBC\r\nCUK ZELJKO M\x9A"
                      "LLER\r\nSETALISTE 1, DAKOVO\r\n\r\nB\r\n",
                      0),
            0u)
      << testing::PrintToString(par);
  std::string cabrillo = ReadBytes(dir / "TEST.CBR");
  EXPECT_NE(cabrillo.find("\r\nNAME: CUK ZELJKO MULLER\r\nADDRESS: SETALISTE 1, DAKOVO\r\n"),
            std::string::npos)
      << cabrillo;
}

}  // namespace
}  // namespace kal::e2e
