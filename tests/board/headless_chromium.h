#pragma once
// Test helper for web pages: Debian's chromium, headless, driven over the DevTools protocol on
// a pipe (--remote-debugging-pipe: the browser reads commands on its descriptor 3 and answers
// on 4, each message ended by a NUL byte). One page is opened and attached to; scripts run in
// it and return what the page shows; a screenshot is written as a PNG file. The browser, its
// profile directory and its children go with the object.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "board/board_json.h"
#include "board/json_reader.h"

namespace kal::test {

class HeadlessChromium {
 public:
  explicit HeadlessChromium(const std::filesystem::path& profile) : profile_(profile) {
    // A browser that ended is a failed command, not the end of the test program.
    signal(SIGPIPE, SIG_IGN);
    int commands[2], answers[2];
    if (pipe(commands) != 0 || pipe(answers) != 0) return;
    // Its temporary files (a lock directory it leaves when killed) go with the profile.
    const std::filesystem::path temporary = profile / "tmp";
    std::filesystem::create_directories(temporary);
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      setenv("TMPDIR", temporary.c_str(), 1);
      dup2(commands[0], 3);
      dup2(answers[1], 4);
      for (int fd = 5; fd < 1024; ++fd) close(fd);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      const std::string dataDir = "--user-data-dir=" + profile.string();
      execlp("chromium", "chromium", "--headless=new", "--no-sandbox", "--disable-gpu",
             "--remote-debugging-pipe", dataDir.c_str(), "--no-first-run",
             "--no-default-browser-check", "--disable-extensions",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--window-size=1100,800", "about:blank", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(commands[0]);
    close(answers[1]);
    out_ = commands[1];
    in_ = answers[0];
  }
  ~HeadlessChromium() {
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
    if (pid_ > 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(profile_, ignored);
  }
  HeadlessChromium(const HeadlessChromium&) = delete;
  HeadlessChromium& operator=(const HeadlessChromium&) = delete;

  // Opens the address in a new page and attaches to it; false when the browser did not.
  bool Open(const std::string& url) {
    const auto target =
        Call("Target.createTarget", "{\"url\":" + board::JsonText(url) + "}", false);
    const board::JsonValue* id = target ? board::Member(*target, "targetId") : nullptr;
    if (id == nullptr) return false;
    const auto attached =
        Call("Target.attachToTarget",
             "{\"targetId\":" + board::JsonText(id->text) + ",\"flatten\":true}", false);
    const board::JsonValue* session = attached ? board::Member(*attached, "sessionId") : nullptr;
    if (session == nullptr) return false;
    session_ = session->text;
    return true;
  }

  // The script's value as a string (String(value)); nothing when it threw or timed out.
  std::optional<std::string> Evaluate(const std::string& expression) {
    const auto result = Call("Runtime.evaluate",
                             "{\"expression\":" + board::JsonText("String(" + expression + ")") +
                                 ",\"returnByValue\":true}",
                             true);
    if (!result || board::Member(*result, "exceptionDetails") != nullptr) return std::nullopt;
    const board::JsonValue* value = board::Member(*result, "result");
    value = value != nullptr ? board::Member(*value, "value") : nullptr;
    if (value == nullptr || value->kind != board::JsonValue::Kind::String) return std::nullopt;
    return value->text;
  }

  // Waits until the script's value is "true"; false after timeoutMs.
  bool WaitFor(const std::string& condition, int timeoutMs = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      if (Evaluate(condition) == "true") return true;
      // The next look goes through the browser's own event loop: it waits on the page.
      Evaluate("new Promise(r => requestAnimationFrame(() => setTimeout(r, 50)))");
    }
    return false;
  }

  // A key pressed and released in the page (Tab: 9, Enter: 13), as the keyboard gives it.
  bool PressKey(const std::string& key, int code) {
    const std::string text = code == 13 ? ",\"text\":\"\\r\"" : "";
    for (const char* type : {"keyDown", "keyUp"}) {
      const std::string params = "{\"type\":\"" + std::string(type) + "\",\"key\":\"" + key +
                                 "\",\"code\":\"" + key + "\",\"windowsVirtualKeyCode\":" +
                                 std::to_string(code) + (type[3] == 'D' ? text : "") + "}";
      if (!Call("Input.dispatchKeyEvent", params, true)) return false;
    }
    return true;
  }

  // The page's viewport as a phone's (or a desktop's) of that size.
  bool SetViewport(int width, int height, bool mobile) {
    return Call("Emulation.setDeviceMetricsOverride",
                "{\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
                    ",\"deviceScaleFactor\":1,\"mobile\":" + (mobile ? "true" : "false") + "}",
                true)
        .has_value();
  }

  // The page as a PNG file.
  bool Screenshot(const std::filesystem::path& file) {
    const auto shot = Call("Page.captureScreenshot", "{\"format\":\"png\"}", true);
    const board::JsonValue* data = shot ? board::Member(*shot, "data") : nullptr;
    if (data == nullptr) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << Base64Decoded(data->text);
    out.close();
    return out.good() && std::filesystem::file_size(file) > 0;
  }

 private:
  // Sends a command and waits for its answer's result (events in between are skipped).
  std::optional<board::JsonValue> Call(const std::string& method, const std::string& params,
                                       bool inPage) {
    if (out_ < 0) return std::nullopt;
    const int id = ++lastId_;
    std::string message =
        "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + params;
    if (inPage) message += ",\"sessionId\":" + board::JsonText(session_);
    message += "}";
    message.push_back('\0');
    if (write(out_, message.data(), message.size()) != static_cast<ssize_t>(message.size()))
      return std::nullopt;
    // Runtime.evaluate of a promise waits for it: an answer may take as long as the page.
    for (;;) {
      const std::optional<std::string> answer = NextMessage(20000);
      if (!answer) return std::nullopt;
      auto json = board::ReadJson(*answer);
      if (!json) continue;
      const auto number = board::WholeNumber(board::Member(*json, "id"), UINT32_MAX);
      if (!number || static_cast<int>(*number) != id) continue;
      const board::JsonValue* result = board::Member(*json, "result");
      if (result == nullptr) return std::nullopt;
      return *result;
    }
  }

  std::optional<std::string> NextMessage(int timeoutMs) {
    for (;;) {
      const std::size_t end = buffer_.find('\0');
      if (end != std::string::npos) {
        std::string message = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return message;
      }
      pollfd ready{in_, POLLIN, 0};
      if (poll(&ready, 1, timeoutMs) != 1) return std::nullopt;
      char chunk[65536];
      const ssize_t n = read(in_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  static std::string Base64Decoded(const std::string& text) {
    static const std::string kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const char ch : text) {
      const std::size_t value = kDigits.find(ch);
      if (value == std::string::npos) continue;
      bits = (bits << 6) | static_cast<unsigned>(value);
      count += 6;
      if (count >= 8) {
        count -= 8;
        out.push_back(static_cast<char>((bits >> count) & 0xFF));
      }
    }
    return out;
  }

  std::filesystem::path profile_;
  pid_t pid_ = -1;
  int out_ = -1, in_ = -1;
  int lastId_ = 0;
  std::string session_;
  std::string buffer_;
};

}  // namespace kal::test
