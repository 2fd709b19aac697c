// The include check (tests/check_includes.sh) on small source trees of its own: the arrows
// between the platform's rooms and from the folders above into them, a file outside the
// rooms, and a room the check is not given.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace kal {
namespace {

// What the check printed, and its exit status.
struct CheckResult {
  std::string output;
  // Stays -1 when the pipe can't be opened, which matches neither the 0 nor the 1 that the cases
  // expect, so such a run fails the test.
  int status = -1;
};

// `src` stands in single quotes, so a path with spaces stays one argument, but it must hold no
// single quote itself. `folders` is left unquoted so that the shell splits it into one argument
// per folder. Standard error joins the output, so a case that expects silence also fails on an
// error message.
CheckResult RunCheck(const std::filesystem::path& src, const std::string& folders) {
  const std::string command = "bash " KALDERON_SOURCE_DIR "/tests/check_includes.sh '" +
                              src.string() + "' " + folders + " 2>&1";
  CheckResult result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  // Called only after reading to the end of the output: it waits for the shell to finish and hands
  // back its wait status.
  const int status = ::pclose(pipe);
  // The wait status is not the exit code itself: on Linux an exit with 1 arrives as 256, which
  // WEXITSTATUS turns back into 1. A shell ended by a signal gives -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Makes missing parent folders, which is how platform/web comes to exist in the last case. The
// unnamed stream closes at the end of its statement, so the text is on disk before the check runs.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class IncludeRules : public test::InTempDir {};

TEST_F(IncludeRules, HoldTheArrowsBetweenTheRoomsAndFromTheFoldersAbove) {
  const std::string kAllRooms =
      "platform/common platform/terminal platform/radio platform/sound platform/net "
      "platform/headless platform/files judge";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // path below src, text
    int status;
    std::string reported;  // a line the check prints, "" for none
  };
  const std::vector<Case> cases = {
      {"a room includes itself and common",
       {{"platform/radio/radio.h", "#include \"platform/common/clock.h\"\n"}},
       0,
       ""},
      {"the headless room includes the interfaces it stands in for",
       {{"platform/headless/fake.h",
         "#include \"platform/terminal/terminal.h\"\n#include \"platform/net/link.h\"\n"}},
       0,
       ""},
      {"the terminal reaches into the radio",
       {{"platform/terminal/curses.cpp", "#include \"platform/radio/rigctld_link.h\"\n"}},
       1,
       "platform/terminal/curses.cpp: includes \"platform/radio/rigctld_link.h\""},
      {"a room reaches into the headless room above it",
       {{"platform/net/link.cpp", "#include \"platform/headless/fake.h\"\n"}},
       1,
       "platform/net/link.cpp: includes \"platform/headless/fake.h\""},
      {"a folder includes a room its arrows do not name",
       {{"judge/run.cpp", "#include \"platform/sound/audio.h\"\n"}},
       1,
       "judge/run.cpp: includes \"platform/sound/audio.h\""},
      {"a folder includes the room its arrows name",
       {{"judge/run.cpp", "#include \"platform/files/file_ops.h\"\n"}},
       0,
       ""},
      {"a file directly in platform",
       {{"platform/stray.h", "#pragma once\n"}},
       1,
       "platform/stray.h: outside the rooms"},
      {"a room the check is not given",
       {{"platform/web/server.h", "#pragma once\n"}},
       1,
       "platform/web: not checked"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path src = dir / "src";
    // Without this a forbidden include from one case, such as terminal/curses.cpp, would still be
    // there to fail the next ones. On the first pass there is nothing to remove, which is no
    // error.
    std::filesystem::remove_all(src);
    for (const char* room : {"common", "terminal", "radio", "sound", "net", "headless", "files"}) {
      std::filesystem::create_directories(src / "platform" / room);
    }
    std::filesystem::create_directories(src / "judge");
    for (const auto& [path, text] : c.files) WriteFile(src / path, text);
    const CheckResult result = RunCheck(src, kAllRooms);
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.output;
    if (c.reported.empty()) {
      EXPECT_EQ(result.output, "") << c.what;
    } else {
      // The added newline ties the match to the end of a printed line; other lines may stand
      // around it.
      EXPECT_NE(result.output.find(c.reported + "\n"), std::string::npos) << c.what << "\n"
                                                                          << result.output;
    }
  }
}

}  // namespace
}  // namespace kal
