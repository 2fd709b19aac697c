// Durability of the real binary, seen in its system calls (strace): every completed contact
// is flushed to disk before the program waits for the next key, and every whole-file rewrite
// flushes the new file before renaming it over the old one and flushes the directory after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/reliability_support.h"

namespace kal::e2e::reliability {
namespace {

constexpr const char* kStrace = "/usr/bin/strace";

bool StraceWorks() {
  std::string probe = std::string(kStrace) + " -o /dev/null /bin/true >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
}

// One traced system call.
struct Call {
  std::string name;
  std::string fdPath;  // the path of the descriptor in the first argument (strace -y)
  int fd = -1;
  std::vector<std::string> names;  // quoted file names among the arguments
  long result = -1;
  std::string line;
};

std::vector<Call> ParseTrace(const std::string& text) {
  static const std::regex kLine(R"(^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+))");
  static const std::regex kFd(R"(^(\d+)<([^>]*)>)");
  static const std::regex kQuoted(R"re("([^"]*)")re");
  std::vector<Call> calls;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, kLine)) continue;
    Call c;
    c.name = m[1];
    c.result = std::stol(m[3]);
    c.line = line;
    std::string args = m[2];
    std::smatch fd;
    if (std::regex_search(args, fd, kFd)) {
      c.fd = std::stoi(fd[1]);
      c.fdPath = fd[2];
    }
    for (auto it = std::sregex_iterator(args.begin(), args.end(), kQuoted);
         it != std::sregex_iterator(); ++it) {
      c.names.push_back((*it)[1]);
    }
    calls.push_back(std::move(c));
  }
  return calls;
}

bool IsWrite(const Call& c) {
  return c.name == "write" || c.name == "pwrite64" || c.name == "writev";
}
bool IsFlush(const Call& c) {
  return c.name == "fsync" || c.name == "fdatasync";
}
bool IsRename(const Call& c) {
  return (c.name == "rename" || c.name == "renameat" || c.name == "renameat2") && c.result == 0 &&
         c.names.size() == 2;
}
// The program waits for a key (or ends): what it wrote before must be on disk by then.
bool IsWaitOrEnd(const Call& c) {
  return (c.name == "read" && c.fd == 0) || c.name == "exit_group";
}

TEST(Durability, ContactsAndRewritesAreFlushedInTheRightOrder) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here (ptrace not permitted?)";
  ScratchDir dir;
  ScratchDir traceDir;
  const std::string d = dir.path().string();
  WriteBytes(dir / "TEST.PAR", ParameterFile(/*dbaseOn=*/true));
  WriteBytes(dir / "TEST.LOG", Record(1, "YU1AA") + Record(2, "YU2BB"));
  WriteBytes(dir / "CALLS.DAT", "YU1AA   AD\r\nYU9ZZ   KB\r\n");
  const std::string trace = (traceDir / "trace").string();

  Logger logger;
  ASSERT_TRUE(logger.Start(dir.path(),
                           {"-f", "-y", "-qq", "-o", trace, "-e",
                            "trace=openat,write,pwrite64,writev,fsync,fdatasync,rename,renameat,"
                            "renameat2,read,exit_group",
                            KALDERON_BINARY, "TEST"},
                           kStrace));
  ASSERT_TRUE(logger.Open()) << logger.Screen();
  for (const char* call : {"YU3CC", "YU4DD", "YU5EE"}) {
    ASSERT_TRUE(logger.SavedContact(dir / "TEST.LOG", call)) << logger.Screen();
  }
  logger.Command("ADIF");
  ASSERT_TRUE(WaitUntil([&] { return SizeOf(dir / "TEST.ADI") > 0; })) << logger.Screen();
  logger.tmux.Send("PRINTLOG\rRIG\rANTENNA\r100\r45\r");
  ASSERT_TRUE(WaitUntil([&] { return SizeOf(dir / "TEST.FIL") > 0; })) << logger.Screen();
  logger.tmux.Send("CABRILLO\r\r\r\r");  // the form: power, operators and e-mail as offered
  ASSERT_TRUE(WaitUntil([&] { return SizeOf(dir / "TEST.CBR") > 0; })) << logger.Screen();
  logger.Command("DBASE");  // off: the database is written back
  logger.Command("DBASE");  // and on again, so that the quit writes it once more
  logger.Quit();
  ASSERT_EQ(logger.tmux.WaitForExit(kWaitMs), 0) << logger.Screen();

  std::vector<Call> calls = ParseTrace(ReadBytes(trace));
  ASSERT_FALSE(calls.empty());
  const std::string log = d + "/TEST.LOG";

  // Each write of a contact into the log file is flushed before the next key is read.
  int contactWrites = 0;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (!IsWrite(calls[i]) || calls[i].fdPath != log) continue;
    ++contactWrites;
    size_t j = i + 1;
    while (j < calls.size() && !(IsFlush(calls[j]) && calls[j].fdPath == log) &&
           !IsWaitOrEnd(calls[j])) {
      ++j;
    }
    EXPECT_TRUE(j < calls.size() && IsFlush(calls[j]))
        << "not flushed before the next key: " << calls[i].line;
  }
  EXPECT_EQ(contactWrites, 3);

  // Each rewrite: the new file flushed after its last write and before the rename; the
  // directory flushed after the rename and before the next key.
  std::set<std::string> replaced;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (!IsRename(calls[i])) continue;
    const std::string from = d + "/" + calls[i].names[0];
    replaced.insert(calls[i].names[1]);
    bool flushed = false;
    for (size_t j = i; j-- > 0;) {
      if (calls[j].fdPath != from) continue;
      if (IsFlush(calls[j])) flushed = true;
      if (IsFlush(calls[j]) || IsWrite(calls[j])) break;
    }
    EXPECT_TRUE(flushed) << "renamed before its data was flushed: " << calls[i].line;
    size_t j = i + 1;
    while (j < calls.size() && !(IsFlush(calls[j]) && calls[j].fdPath == d) &&
           !IsWaitOrEnd(calls[j])) {
      ++j;
    }
    EXPECT_TRUE(j < calls.size() && IsFlush(calls[j]))
        << "directory not flushed after: " << calls[i].line;
  }
  for (const char* name :
       {"TEST.PAR", "TEST.LOG", "CALLS.DAT", "TEST.ADI", "TEST.FIL", "TEST.CBR"}) {
    EXPECT_TRUE(replaced.count(name)) << name << " was not replaced by rename";
  }
  // Every temporary file is created exclusively, never through a link.
  int temporaries = 0;
  for (const Call& c : calls) {
    if (c.name != "openat" || c.names.empty() || c.names[0].find(".tmp") == std::string::npos) {
      continue;
    }
    ++temporaries;
    EXPECT_NE(c.line.find("O_CREAT"), std::string::npos) << c.line;
    EXPECT_NE(c.line.find("O_EXCL"), std::string::npos) << c.line;
    EXPECT_NE(c.line.find("O_NOFOLLOW"), std::string::npos) << c.line;
  }
  EXPECT_GE(temporaries, 6);
}

// The index of the first flush of the descriptor's path after position i, before the next key
// is read; calls.size() when there is none.
size_t FlushBeforeNextKey(const std::vector<Call>& calls, size_t i, const std::string& path) {
  for (size_t j = i + 1; j < calls.size(); ++j) {
    if (IsFlush(calls[j]) && calls[j].fdPath == path) return j;
    if (IsWaitOrEnd(calls[j])) break;
  }
  return calls.size();
}

// A new log, and a new empty CALLS.DAT: after the file is created and its data flushed, the
// directory that holds its name is flushed too, before the next key; a power cut could lose
// the whole file otherwise.
TEST(Durability, CreatingAFileFlushesItsDirectory) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here (ptrace not permitted?)";
  ScratchDir dir;
  ScratchDir traceDir;
  const std::string d = dir.path().string();
  WriteBytes(dir / "TEST.PAR", ParameterFile(/*dbaseOn=*/false));
  const std::string trace = (traceDir / "trace").string();
  Logger logger;
  ASSERT_TRUE(logger.Start(
      dir.path(),
      {"-f", "-y", "-qq", "-o", trace, "-e",
       "trace=openat,write,pwrite64,fsync,fdatasync,read,exit_group", KALDERON_BINARY, "TEST"},
      kStrace));
  ASSERT_TRUE(logger.Open()) << logger.Screen();
  ASSERT_TRUE(logger.SavedContact(dir / "TEST.LOG", "YU1AA")) << logger.Screen();
  logger.Quit();
  ASSERT_EQ(logger.tmux.WaitForExit(kWaitMs), 0) << logger.Screen();

  std::vector<Call> calls = ParseTrace(ReadBytes(trace));
  for (const char* name : {"TEST.LOG", "CALLS.DAT"}) {
    SCOPED_TRACE(name);
    size_t created = calls.size();
    for (size_t i = 0; i < calls.size() && created == calls.size(); ++i) {
      const Call& c = calls[i];
      if (c.name == "openat" && c.result >= 0 && !c.names.empty() && c.names[0] == name &&
          c.line.find("O_CREAT") != std::string::npos) {
        created = i;
      }
    }
    ASSERT_LT(created, calls.size()) << "never created";
    EXPECT_NE(calls[created].line.find("O_EXCL"), std::string::npos) << calls[created].line;
    size_t fileFlush = FlushBeforeNextKey(calls, created, d + "/" + name);
    ASSERT_LT(fileFlush, calls.size()) << "the new file was not flushed";
    EXPECT_LT(FlushBeforeNextKey(calls, fileFlush, d), calls.size())
        << "the directory was not flushed after creating the file";
  }
}

}  // namespace
}  // namespace kal::e2e::reliability
