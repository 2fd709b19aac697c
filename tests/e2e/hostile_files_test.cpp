// The real binary in a directory shared with someone hostile: a symbolic link, a FIFO or a
// directory under the name of any file the program writes is refused with the fatal error
// report naming the file, never followed, never waited on and never replaced; a planted
// temporary file is never written through; a link as the lock file stops the start.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/reliability_support.h"
#include "rigctld_process.h"

namespace kal::e2e::reliability {
namespace {

namespace fs = std::filesystem;

enum class Hostile { Link, DanglingLink, Fifo, HardLink };

const char* KindText(Hostile h) {
  switch (h) {
    case Hostile::Fifo:
      return "a FIFO";
    case Hostile::HardLink:
      return "a hard link (2 names)";
    default:
      return "a symbolic link";
  }
}

const char* CaseName(Hostile h) {
  switch (h) {
    case Hostile::Link:
      return "link to a file";
    case Hostile::DanglingLink:
      return "dangling link";
    case Hostile::Fifo:
      return "FIFO";
    case Hostile::HardLink:
      return "hard link to a file outside";
  }
  return "";
}

// A work directory and, beside it, the files a link may point to.
struct SharedDir {
  ScratchDir scratch;
  fs::path work = scratch / "work";
  fs::path outside = scratch / "outside";
  SharedDir() {
    fs::create_directory(work);
    fs::create_directory(outside);
  }
  // Plants the thing under the name in the work directory; links point at outside/NAME.
  void Plant(Hostile h, const std::string& name, const std::string& targetBytes = "precious") {
    const fs::path target = outside / name;
    if (h == Hostile::Link || h == Hostile::HardLink) WriteBytes(target, targetBytes);
    if (h == Hostile::Fifo) {
      ASSERT_EQ(::mkfifo((work / name).c_str(), 0644), 0);
    } else if (h == Hostile::HardLink) {
      fs::create_hard_link(target, work / name);
    } else {
      fs::create_symlink(target, work / name);
    }
  }
  // Every name in a directory with its type and bytes.
  static std::map<std::string, std::string> Listing(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename();
      if (entry.is_symlink()) {
        out[name] = "link to " + fs::read_symlink(entry.path()).string();
      } else if (entry.is_fifo()) {
        out[name] = "FIFO";
      } else {
        out[name] = ReadBytes(entry.path());
      }
    }
    return out;
  }
};

// A hard link is asked about before anything is written; Esc stops the start with the report.
void RefuseSharedFile(Logger& logger, Hostile h) {
  if (h != Hostile::HardLink) return;
  ASSERT_TRUE(logger.tmux.WaitForText("Esc    stop here", kWaitMs)) << logger.Screen();
  logger.tmux.Send("\x1b");
}

void ExpectReport(Logger& logger, const std::string& line) {
  std::optional<int> status = logger.tmux.WaitForExit(kWaitMs);
  const std::string screen = logger.Screen();
  EXPECT_EQ(status, 5) << screen;
  EXPECT_NE(screen.find(line), std::string::npos) << "expected: " << line << "\n" << screen;
  EXPECT_EQ(logger.tmux.PaneFormat("#{alternate_on}"), "0") << "terminal not restored";
}

// Every file the run may write is looked at before anything is written: the run stops at
// start-up (a FIFO as CALLS.DAT once hung it on a blank screen; a hard-linked log was
// written through to the file outside).
TEST(HostileFiles, LinkOrFifoUnderAnOwnFileNameStopsTheStartWithNothingWritten) {
  for (const char* name : {"TEST.LOG", "TEST.PAR", "CALLS.DAT", "TEST.CBH", "TEST.CHK", "TEST.FIL",
                           "TEST.ADI", "TEST.CBR", "TEST.LRN"}) {
    for (Hostile h : {Hostile::Link, Hostile::DanglingLink, Hostile::Fifo, Hostile::HardLink}) {
      SCOPED_TRACE(std::string(name) + " as " + CaseName(h));
      SharedDir dir;
      if (std::string(name) != "TEST.PAR") WriteBytes(dir.work / "TEST.PAR", ParameterFile(true));
      if (std::string(name) != "TEST.LOG") WriteBytes(dir.work / "TEST.LOG", Record(1, "YU1AA"));
      if (std::string(name) != "CALLS.DAT") WriteBytes(dir.work / "CALLS.DAT", "YU1AA   AD\r\n");
      dir.Plant(h, name, std::string(name) == "TEST.PAR" ? ParameterFile(true) : Record(1, "X"));
      auto before = SharedDir::Listing(dir.work);
      auto outsideBefore = SharedDir::Listing(dir.outside);
      Logger logger;
      ASSERT_TRUE(logger.Start(dir.work));
      RefuseSharedFile(logger, h);
      ExpectReport(logger, std::string("Runtime error 005 at start-up: ") + name + " is " +
                               KindText(h) + ".");
      before["TEST.LCK"] = "";
      EXPECT_EQ(SharedDir::Listing(dir.work), before);
      EXPECT_EQ(SharedDir::Listing(dir.outside), outsideBefore);
    }
  }
}

// An export planted while the program runs is refused when it is written; the link's target
// stays as it was.
TEST(HostileFiles, LinkOrFifoUnderAnExportNameIsRefusedAtTheCommand) {
  struct Case {
    const char* name;
    const char* keys;
    const char* place;
  } cases[] = {
      {"TEST.FIL", "PRINTLOG\rRIG\rANTENNA\r100\r45\r", "PrintContestLog"},
      {"TEST.ADI", "ADIF\r", "ExportAdif"},
      {"TEST.CBR", "CABRILLO\r\r\r\r", "ExportCabrillo"},
  };
  for (const Case& c : cases) {
    for (Hostile h : {Hostile::Link, Hostile::Fifo}) {
      SCOPED_TRACE(std::string(c.name) + " as " + CaseName(h));
      SharedDir dir;
      WriteBytes(dir.work / "TEST.PAR", ParameterFile(false));
      WriteBytes(dir.work / "TEST.LOG", Record(1, "YU1AA"));
      Logger logger;
      ASSERT_TRUE(logger.Start(dir.work));
      ASSERT_TRUE(logger.Open()) << logger.Screen();
      dir.Plant(h, c.name);
      logger.tmux.Send(c.keys);
      ExpectReport(logger, std::string("Runtime error 005 at ") + c.place + ": " + c.name + " is " +
                               KindText(h) + ".");
      if (h == Hostile::Link) {
        EXPECT_EQ(ReadBytes(dir.outside / c.name), "precious");
      }
      EXPECT_EQ(fs::symlink_status(dir.work / c.name).type(),
                h == Hostile::Link ? fs::file_type::symlink : fs::file_type::fifo);
      EXPECT_EQ(ReadBytes(dir.work / "TEST.LOG"), Record(1, "YU1AA"));
    }
  }
}

// With rig control NAME.FRQ is written at every contact, so it is checked at start-up like the
// log; without, it is only read, and whatever is no plain file there is passed over.
TEST(HostileFiles, FrequencyFileIsCheckedAtStartUpWithRigControl) {
  const std::string rig = "127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
  for (Hostile h : {Hostile::Link, Hostile::DanglingLink, Hostile::Fifo, Hostile::HardLink}) {
    SCOPED_TRACE(CaseName(h));
    SharedDir dir;
    WriteBytes(dir.work / "TEST.PAR", ParameterFile(false));
    WriteBytes(dir.work / "TEST.LOG", Record(1, "YU1AA"));
    dir.Plant(h, "TEST.FRQ");
    auto before = SharedDir::Listing(dir.work);
    {
      Logger logger;
      ASSERT_TRUE(logger.Start(dir.work, {"--rigctld", rig, "TEST"}));
      RefuseSharedFile(logger, h);
      ExpectReport(logger,
                   std::string("Runtime error 005 at start-up: TEST.FRQ is ") + KindText(h) + ".");
    }
    before["TEST.LCK"] = "";
    EXPECT_EQ(SharedDir::Listing(dir.work), before);
    Logger logger;
    ASSERT_TRUE(logger.Start(dir.work));
    if (h == Hostile::HardLink) {
      // Without rig control it is only read, but its frequencies are this log's: asked about
      // as the others, and copied apart.
      ASSERT_TRUE(logger.tmux.WaitForText("TEST.FRQ      2 names", kWaitMs)) << logger.Screen();
      logger.tmux.Send("\r");
    }
    ASSERT_TRUE(logger.Open()) << logger.Screen();
    logger.Quit();
    EXPECT_EQ(logger.tmux.WaitForExit(kWaitMs), 0) << logger.Screen();
    if (h == Hostile::DanglingLink) {
      EXPECT_FALSE(fs::exists(dir.outside / "TEST.FRQ"));
    } else if (h != Hostile::Fifo) {
      EXPECT_EQ(ReadBytes(dir.outside / "TEST.FRQ"), "precious");
    }
  }
}

// NAME.FRQ, NAME.CBH and NAME.CHK are never needed to log: one that turns into a link, a
// FIFO or a hard link while the program runs costs a notice, never the contest (a FIFO as
// NAME.FRQ once ended the run at the first contact with rig control). Nothing is written
// through, and the contacts go on being saved. NAME.CBH and NAME.CHK are rewritten whole: a
// hard link there is no harm, the rename gives the name the new file and leaves the other.
TEST(HostileFiles, CompanionFilePlantedWhileRunningNeverEndsTheRun) {
  const std::string rig = "127.0.0.1:" + std::to_string(test::FreeLoopbackPort());
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::function<void(Logger&)> use;
    const char* notice;
    bool rewrittenWhole;
  } cases[] = {
      {"TEST.FRQ",
       {"--rigctld", rig, "TEST"},
       [](Logger& l) { l.Contact("YU2BB"); },
       "TEST.FRQ CANNOT BE WRITTEN",
       false},
      {"TEST.CHK",
       {"TEST"},
       [](Logger& l) {
         l.Command("CHECKLOG");
         ASSERT_TRUE(l.tmux.WaitForText("Log check of TEST.LOG", kWaitMs)) << l.Screen();
         l.tmux.Send("\r");
       },
       "TEST.CHK CANNOT BE WRITTEN",
       true},
      {"TEST.CBH",
       {"TEST"},
       [](Logger& l) { l.tmux.Send("CABRILLO\r\r\r\r"); },
       "TEST.CBR READY; .CBH NOT SAVED",
       true},
  };
  for (const Case& c : cases) {
    for (Hostile h : {Hostile::Link, Hostile::DanglingLink, Hostile::Fifo, Hostile::HardLink}) {
      SCOPED_TRACE(std::string(c.name) + " as " + CaseName(h));
      SharedDir dir;
      WriteBytes(dir.work / "TEST.PAR", ParameterFile(false));
      WriteBytes(dir.work / "TEST.LOG", Record(1, "YU1AA"));
      Logger logger;
      ASSERT_TRUE(logger.Start(dir.work, c.args));
      ASSERT_TRUE(logger.Open()) << logger.Screen();
      dir.Plant(h, c.name);
      c.use(logger);
      const bool renamedOver = c.rewrittenWhole && h == Hostile::HardLink;
      if (!renamedOver) {
        EXPECT_TRUE(logger.tmux.WaitForText(c.notice, kWaitMs)) << logger.Screen();
      }
      ASSERT_TRUE(logger.SavedContact(dir.work / "TEST.LOG", "YU3CC")) << logger.Screen();
      logger.Quit();
      EXPECT_EQ(logger.tmux.WaitForExit(kWaitMs), 0) << logger.Screen();
      if (renamedOver) {
        EXPECT_FALSE(fs::equivalent(dir.work / c.name, dir.outside / c.name));
      }
      if (h == Hostile::DanglingLink) {
        EXPECT_FALSE(fs::exists(dir.outside / c.name));
      } else if (h != Hostile::Fifo) {
        EXPECT_EQ(ReadBytes(dir.outside / c.name), "precious");
      }
      EXPECT_NE(ReadBytes(dir.work / "TEST.LOG").find("YU3CC"), std::string::npos);
    }
  }
}

// distr.dat is only read: a link to a shared copy is used; a FIFO is no district list (the
// built-in one is used) and never waited on.
TEST(HostileFiles, DistrictListMayBeALinkAndAFifoIsPassedOver) {
  SharedDir dir;
  WriteBytes(dir.work / "TEST.PAR", ParameterFile(false));
  WriteBytes(dir.outside / "distr.dat", "AD ADELAIDE\r\nBC BRAVO CHARLIE\r\nQQ QUEBEC\r\n");
  fs::create_symlink(dir.outside / "distr.dat", dir.work / "distr.dat");
  {
    Logger logger;
    ASSERT_TRUE(logger.Start(dir.work));
    ASSERT_TRUE(logger.Open()) << logger.Screen();
    logger.Command("LIST");
    EXPECT_TRUE(logger.tmux.WaitForText("QUEBEC", kWaitMs)) << logger.Screen();
    logger.tmux.Send("\x1b");
    ASSERT_TRUE(logger.tmux.WaitForTextGone("QUEBEC", kWaitMs)) << logger.Screen();
    logger.Quit();
    EXPECT_EQ(logger.tmux.WaitForExit(kWaitMs), 0) << logger.Screen();
  }
  fs::remove(dir.work / "distr.dat");
  ASSERT_EQ(::mkfifo((dir.work / "distr.dat").c_str(), 0644), 0);
  Logger logger;
  ASSERT_TRUE(logger.Start(dir.work));
  ASSERT_TRUE(logger.Open()) << logger.Screen();
  logger.Quit();
  EXPECT_EQ(logger.tmux.WaitForExit(kWaitMs), 0) << logger.Screen();
}

// The temporary names of the rewrites at quit were once NAME.tmpPID: links planted there
// made the quit write outside the directory and rename the link over the log.
TEST(HostileFiles, PlantedTemporaryLinksAreNeverFollowed) {
  SharedDir dir;
  WriteBytes(dir.work / "TEST.PAR", ParameterFile(true));
  WriteBytes(dir.work / "TEST.LOG", Record(1, "YU1AA"));
  WriteBytes(dir.work / "CALLS.DAT", "YU1AA   AD\r\n");
  Logger logger;
  ASSERT_TRUE(logger.Start(dir.work));
  ASSERT_TRUE(logger.Open()) << logger.Screen();
  const int pid = logger.tmux.PanePid();
  ASSERT_GT(pid, 0);
  for (const char* name : {"TEST.PAR", "TEST.LOG", "CALLS.DAT"}) {
    const std::string planted = std::string(name) + ".tmp" + std::to_string(pid);
    WriteBytes(dir.outside / planted, "precious");
    fs::create_symlink(dir.outside / planted, dir.work / planted);
  }
  ASSERT_TRUE(logger.SavedContact(dir.work / "TEST.LOG", "YU2BB")) << logger.Screen();
  logger.Quit();
  ASSERT_EQ(logger.tmux.WaitForExit(kWaitMs), 0) << logger.Screen();
  for (const auto& [name, bytes] : SharedDir::Listing(dir.outside)) {
    EXPECT_EQ(bytes, "precious") << name;
  }
  for (const char* name : {"TEST.PAR", "TEST.LOG", "CALLS.DAT"}) {
    EXPECT_EQ(fs::symlink_status(dir.work / name).type(), fs::file_type::regular) << name;
  }
  EXPECT_EQ(SizeOf(dir.work / "TEST.LOG"), 2 * kRecord);
  EXPECT_NE(ReadBytes(dir.work / "CALLS.DAT").find("YU2BB"), std::string::npos);
}

// A link as the lock file, dangling or not, would let two programs log into one file: the
// start is refused before anything is written (here: before the header form of a new log).
TEST(HostileFiles, LinkAsTheLockFileStopsTheStartWithNothingWritten) {
  for (Hostile h : {Hostile::Link, Hostile::DanglingLink}) {
    SCOPED_TRACE(CaseName(h));
    SharedDir dir;
    dir.Plant(h, "TEST.LCK", "");
    auto before = SharedDir::Listing(dir.work);
    Logger logger;
    ASSERT_TRUE(logger.Start(dir.work));
    ExpectReport(logger, "Runtime error 005 at start-up: TEST.LCK is a symbolic link.");
    EXPECT_EQ(SharedDir::Listing(dir.work), before);
    EXPECT_EQ(fs::exists(dir.outside / "TEST.LCK"), h == Hostile::Link);
  }
}

// A backup made while the logger runs (cp -al, as rsync --link-dest and snapshot tools also
// do) once stopped the next start ("TEST.LCK is a hard link (2 names)") and took every later
// contact, as the saves in place went through to it. Now the backup keeps the contacts it was
// made with, the lock file never blocks, and the next start (after QUIT or a kill) says which
// files are shared and goes on with private copies at Enter.
TEST(HostileFiles, ABackupMadeWithHardLinksKeepsItsContactsAndNeverBlocksTheNextStart) {
  for (bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "SIGKILL" : "QUIT");
    SharedDir dir;
    WriteBytes(dir.work / "TEST.PAR", ParameterFile(false));
    const fs::path backup = dir.scratch / "backup";
    {
      Logger logger;
      ASSERT_TRUE(logger.Start(dir.work));
      ASSERT_TRUE(logger.Open()) << logger.Screen();
      for (const char* call : {"YU1AA", "YU1AB", "YU1AC"}) {
        ASSERT_TRUE(logger.SavedContact(dir.work / "TEST.LOG", call)) << logger.Screen();
      }
      fs::copy(dir.work, backup, fs::copy_options::recursive | fs::copy_options::create_hard_links);
      for (const char* call : {"YU1AD", "YU1AE", "YU1AF"}) {
        ASSERT_TRUE(logger.SavedContact(dir.work / "TEST.LOG", call)) << logger.Screen();
      }
      if (killed) {
        ::kill(logger.tmux.PanePid(), SIGKILL);
        ASSERT_TRUE(logger.tmux.WaitForExit(kWaitMs).has_value());
      } else {
        logger.Quit();
        ASSERT_EQ(logger.tmux.WaitForExit(kWaitMs), 0) << logger.Screen();
      }
    }
    const std::string log = ReadBytes(dir.work / "TEST.LOG");
    ASSERT_EQ(log.size(), 6 * kRecord);
    EXPECT_EQ(ReadBytes(backup / "TEST.LOG"), log.substr(0, 3 * kRecord));
    auto backupBefore = SharedDir::Listing(backup);

    Logger again;
    ASSERT_TRUE(again.Start(dir.work));
    ASSERT_TRUE(again.tmux.WaitForText("CALLS.DAT     2 names", kWaitMs)) << again.Screen();
    EXPECT_EQ(again.Screen().find("TEST.LCK"), std::string::npos);
    again.tmux.Send("\r");
    ASSERT_TRUE(again.Open()) << again.Screen();
    EXPECT_NE(again.Screen().find("YU1AF"), std::string::npos) << again.Screen();
    ASSERT_TRUE(again.SavedContact(dir.work / "TEST.LOG", "YU1AG")) << again.Screen();
    again.Quit();
    EXPECT_EQ(again.tmux.WaitForExit(kWaitMs), 0) << again.Screen();
    EXPECT_EQ(ReadBytes(dir.work / "TEST.LOG").substr(0, 6 * kRecord), log);
    EXPECT_EQ(SharedDir::Listing(backup), backupBefore);
    for (const auto& entry : fs::directory_iterator(dir.work)) {
      EXPECT_EQ(fs::hard_link_count(entry.path()), 1u) << entry.path();
    }
  }
}

}  // namespace
}  // namespace kal::e2e::reliability
