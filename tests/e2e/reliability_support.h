#pragma once
// Helpers for the runs of the real binary: a scratch directory, the files of a log written
// byte by byte, the header form of a new log, and the logger driven through its contacts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_harness.h"

namespace kal::e2e::reliability {

inline constexpr int kWaitMs = 10000;
inline constexpr size_t kRecord = 56;

// A fresh directory in the temporary directory, removed with everything in it (made writable
// first).
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kalderon-rel-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline uint64_t SizeOf(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Polls until the file holds exactly `size` bytes.
inline bool WaitForSize(const std::filesystem::path& path, uint64_t size, int timeoutMs = kWaitMs) {
  return WaitUntil([&] { return SizeOf(path) == size; }, timeoutMs);
}

// Waits for `shown`, sends a lone Esc and waits for the pop-up showing it to go.
inline ::testing::AssertionResult CloseWithEsc(PtyHarness& tmux, const std::string& shown,
                                               int timeoutMs = kWaitMs) {
  if (!tmux.WaitForText(shown, timeoutMs)) {
    return ::testing::AssertionFailure() << "no " << shown << ":\n" << tmux.ScreenText();
  }
  tmux.Send("\x1b");
  if (!tmux.WaitForTextGone(shown, timeoutMs)) {
    return ::testing::AssertionFailure() << shown << " stays:\n" << tmux.ScreenText();
  }
  return ::testing::AssertionSuccess();
}

// From the header form of a new log TEST to the entry line: station YU1ABC in district BC
// accepted, the help page and the "TIME OK?" dialog closed.
inline ::testing::AssertionResult OpenNewLog(PtyHarness& tmux, int timeoutMs = kWaitMs) {
  if (!tmux.WaitForText("TEST.LOG  &  TEST.PAR", timeoutMs)) {
    return ::testing::AssertionFailure() << "no header form:\n" << tmux.ScreenText();
  }
  tmux.Send("YU1ABC\rBC\rJOHN\rADDR\r\rB\r");
  if (!tmux.WaitForText("Enter to accept", timeoutMs)) {
    return ::testing::AssertionFailure() << "no Enter to accept:\n" << tmux.ScreenText();
  }
  tmux.Send("\r");
  for (const char* shown : {"H E L P", "TIME OK?"}) {
    ::testing::AssertionResult closed = CloseWithEsc(tmux, shown, timeoutMs);
    if (!closed) return closed;
  }
  return ::testing::AssertionSuccess();
}

// The nine lines of a parameter file (station YU1ABC in district BC).
inline std::string ParameterFile(bool dbaseOn, int workedTicks = 0) {
  return "YU1ABC\r\nBC\r\nJOHN\r\nADDR\r\n\r\nB\r\n" + std::to_string(workedTicks) + "\r\n" +
         (dbaseOn ? "TRUE" : "FALSE") + "\r\nTRUE\r\n";
}

// A text field of the record: length byte, text, zero fill to the capacity.
inline std::string Counted(size_t capacity, const std::string& text) {
  std::string s(1, static_cast<char>(text.size()));
  s += text;
  s.resize(capacity + 1, '\0');
  return s;
}

// One saved contact as its 56 file bytes: band 80, period 1, 2 points, district AD.
inline std::string Record(int number, const std::string& call) {
  std::string n = std::to_string(number);
  std::string s = Counted(4, std::string(4 - n.size(), ' ') + n) + Counted(6, "211226") +
                  Counted(4, "1200") + Counted(14, call) + Counted(2, "80") + Counted(3, "59") +
                  Counted(3, "59") + Counted(4, "001") + Counted(2, "AD");
  s += static_cast<char>(2);
  s += static_cast<char>(1);
  s += Counted(2, number == 1 ? "AD" : "");
  return s;
}

// The call stored in a record.
inline std::string CallOf(const std::string& record) {
  size_t length = std::min<size_t>(static_cast<unsigned char>(record[17]), 14);
  return record.substr(18, length);
}

// The real logger in a pseudo-terminal.
struct Logger {
  PtyHarness tmux;

  bool Start(const std::filesystem::path& dir, std::vector<std::string> args = {"TEST"},
             std::string binary = KALDERON_BINARY) {
    Launch launch{binary, std::move(args), {{"TERM", "tmux-256color"}, {"LANG", "C.UTF-8"}}};
    // The leak check of a sanitizer build cannot work under ptrace (strace).
    if (binary.ends_with("strace")) launch.env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
    launch.workingDir = dir.string();
    return tmux.Start(launch);
  }
  // Closes the help page and the "TIME OK?" dialog, each with a lone Esc: true once the
  // entry line waits.
  bool Open() {
    if (!tmux.WaitForText("H E L P", kWaitMs)) return false;
    tmux.Send("\x1b");
    if (!tmux.WaitForText("TIME OK?", kWaitMs)) return false;
    tmux.Send("\x1b");
    return tmux.WaitForTextGone("TIME OK?", kWaitMs);
  }
  // A whole contact typed at the new line: call, both reports as they stand, number, district.
  void Contact(const std::string& call, const std::string& number = "5",
               const std::string& district = "AD") {
    tmux.Send(call + "\r\r\r" + number + "\r" + district + "\r");
  }
  // Types a contact and waits until the log file holds it.
  bool SavedContact(const std::filesystem::path& log, const std::string& call) {
    uint64_t before = SizeOf(log);
    Contact(call);
    return WaitUntil([&] { return SizeOf(log) >= before + kRecord; });
  }
  void Command(const std::string& word) { tmux.Send(word + "\r"); }
  void Quit() {
    tmux.Send("\x1bx");
    if (tmux.WaitForText("Are you sure", kWaitMs)) tmux.Send("Y");
  }
  std::string Screen() {
    tmux.Capture();
    return tmux.ScreenText();
  }
};

}  // namespace kal::e2e::reliability
