#pragma once
// Shared test helpers: a fresh run on the headless terminal in a fresh temporary directory,
// and readers of the run's screen as text and attributes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "control/app.h"
#include "platform/terminal/keys.h"
#include "screen_support.h"

namespace kal::test {

// A run on the headless terminal with the console started; the fake clock starts at
// kTestUtcMicros.
struct TestApp {
  platform::FakeClock clock{kTestUtcMicros};
  platform::HeadlessTerminal terminal{clock};
  App app{terminal, clock};
  TestApp();
};

// Runs each test in a new empty directory (removed afterwards).
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path dir;

 private:
  std::filesystem::path previous_;
};

// The readers of screen_support.h on the run's console.
std::string RowText(const App& app, int row);
std::string RowText(const App& app, int row, int firstColumn, int lastColumn);
uint8_t AttrAt(const App& app, int column, int row);
uint8_t CharAt(const App& app, int column, int row);
std::string ScreenText(const App& app);

// The error number of the fatal error report the operation ends with, or 0 when it ends well.
int FatalErrorCode(const std::function<void()>& operation);

// Slots as start-up makes them (zero records, each numbered), without a log file.
void MakeNumberedSlots(App& app, int capacity);

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kal::test
