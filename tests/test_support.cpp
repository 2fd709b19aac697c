/*
 * Gives tests their surroundings: a started console, a scratch working directory, record slots and
 * raw file access. The screen readers pass app.console to the overloads that take a console, so
 * both forms agree.
 */
#include "test_support.h"

#include <fstream>
#include <sstream>

#include "platform/files/file_ops.h"

namespace kal::test {

TestApp::TestApp() {
  console::StartConsole(app.console, terminal, clock);
}

void InTempDir::SetUp() {
  previous_ = std::filesystem::current_path();
  std::string pattern = (std::filesystem::temp_directory_path() / "kalderon-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, hence the writable string.
  dir = mkdtemp(pattern.data());
  std::filesystem::current_path(dir);
}

void InTempDir::TearDown() {
  // Leave the directory before it is deleted, so later tests start from a valid working directory.
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  // A test may have dropped the owner's rights on dir, which would keep remove_all from emptying
  // it.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(dir, ignored);
}

std::string RowText(const App& app, int row, int firstColumn, int lastColumn) {
  return RowText(app.console, row, firstColumn, lastColumn);
}

std::string RowText(const App& app, int row) {
  return RowText(app.console, row);
}

uint8_t AttrAt(const App& app, int column, int row) {
  return AttrAt(app.console, column, row);
}

uint8_t CharAt(const App& app, int column, int row) {
  return CharAt(app.console, column, row);
}

std::string ScreenText(const App& app) {
  return ScreenText(app.console);
}

int FatalErrorCode(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const platform::FatalError& e) {
    // Other exception types pass through to the caller.
    return e.code;
  }
  return 0;
}

void MakeNumberedSlots(App& app, int capacity) {
  // A capacity of 10 gives 900 here.
  app.freeMemory = static_cast<uint32_t>(capacity) * 90;
  core::CreateRecordSlots(app.log, app.freeMemory);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kal::test
