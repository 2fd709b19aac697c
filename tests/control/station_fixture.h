#pragma once
// Test helpers for multi-operator logging: one station's run on the headless terminal, in a
// directory of its own, linked to a fake server that the test shares between stations and
// takes down or wipes at points of the key script.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/app.h"
#include "control/startup.h"
#include "control/station_net.h"
#include "platform/files/file_ops.h"
#include "platform/headless/fake_station_link.h"
#include "platform/headless/headless_terminal.h"
#include "test_support.h"

namespace kal::test {

inline constexpr std::string_view kStationHeaderForm = "YU1ABC\rBC\rJOHN\rADDR\r\rB\r\r";
inline constexpr int kStationTickMs = 200;  // a few ticks of the fake clock

// The headless terminal, running the test's actions when the script reaches them.
class ActionTerminal final : public platform::Terminal {
 public:
  explicit ActionTerminal(platform::HeadlessTerminal& inner) : inner_(inner) {}
  void At(size_t step, std::function<void()> action) {
    actions_.push_back({step, std::move(action)});
  }
  size_t totalSteps = 0;

  void Present(const platform::ScreenCells& cells, int column, int row,
               platform::CursorStyle style) override {
    inner_.Present(cells, column, row, style);
  }
  std::optional<platform::KeyCode> ReadKey(int timeoutMs) override {
    size_t used = totalSteps - inner_.KeysLeft();
    while (!actions_.empty() && actions_.front().first <= used) {
      auto action = std::move(actions_.front().second);
      actions_.erase(actions_.begin());
      action();
    }
    return inner_.ReadKey(timeoutMs);
  }
  void Beep() override { inner_.Beep(); }
  int PendingStop() override { return inner_.PendingStop(); }

 private:
  platform::HeadlessTerminal& inner_;
  std::vector<std::pair<size_t, std::function<void()>>> actions_;
};

// One run of a station: its own directory (named after the station under the test's
// directory), its link to the shared server, a key script with actions between the keys.
struct StationRun {
  platform::FakeClock clock{kTestUtcMicros};
  platform::HeadlessTerminal keys{clock};
  ActionTerminal terminal{keys};
  App app{terminal, clock};
  platform::FakeStationLink link;
  std::filesystem::path home;
  size_t steps = 0;
  std::string refusal;

  StationRun(platform::FakeStationServer& server, const std::string& station,
             std::string directory = "")
      : link(server, station,
             "test station " + station + (directory.empty() ? "" : "@" + directory)),
        home(std::filesystem::current_path() / (directory.empty() ? station : directory)) {
    std::filesystem::create_directories(home);
    console::StartConsole(app.console, terminal, clock);
    app.freeMemory = 1'000'000;
    app.net.link = &link;
    app.net.station = station;
  }
  // The header form of a new log, or the help page and the time dialog of an existing one.
  StationRun& Open() {
    return Type(kStationHeaderForm).Press(platform::kKeyEsc).Press(platform::kKeyEsc);
  }
  StationRun& Reopen() { return Press(platform::kKeyEsc).Press(platform::kKeyEsc); }
  StationRun& Type(std::string_view text) {
    keys.Type(text);
    steps += text.size();
    return *this;
  }
  StationRun& Press(platform::KeyCode key) {
    keys.Press(key);
    ++steps;
    return *this;
  }
  StationRun& Ticks() {
    keys.Wait(kStationTickMs);
    ++steps;
    return *this;
  }
  StationRun& Then(std::function<void()> action) {
    terminal.At(steps, std::move(action));
    return *this;
  }
  StationRun& Contact(std::string_view call, std::string_view number, std::string_view district) {
    return Type(call).Type("\r\r\r").Type(number).Type("\r").Type(district).Type("\r");
  }
  // Start-up before the screen, then the logger until the script runs out; false when
  // start-up refused the station.
  bool Start() {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(home);
    terminal.totalSteps = steps;
    bool started = false;
    try {
      control::NetSettings settings{"nats://fake", app.net.station};
      control::StationStart start = control::PrepareStation(link, settings, "TEST");
      refusal = start.refusal;
      if (refusal.empty()) {
        started = true;
        app.net.startEntries = std::move(start.entries);
        app.net.startHeard = std::move(start.heard);
        app.net.startWarning = std::move(start.warning);
        control::RunLogger(app, "TEST");
      }
    } catch (const platform::ScriptExhausted&) {
    } catch (const platform::FatalError& error) {
      ADD_FAILURE() << "fatal error " << error.code << " at " << error.place;
    }
    std::filesystem::current_path(before);
    return started;
  }
  // The header box's status rows (columns 51-60 of rows 4 and 5).
  std::string StatusTop() const { return RowText(app, control::kNetStationRow, 51, 60); }
  std::string StatusBottom() const { return RowText(app, control::kNetCountRow, 51, 60); }
  std::string File(const std::string& name) const { return ReadFileBytes(home / name); }
};

}  // namespace kal::test
