// Multi-operator logging in the real binary through a real nats-server that each test starts
// on a free port with a store directory of its own and stops by its pid: stations sharing the
// log, the server going away and coming back with and without its store, a spare computer
// taking over a gone station, the same ID twice, two stations logging seeded random keys
// while the server stops and starts, and two stations on a three-server cluster that loses
// one server and then a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "e2e/reliability_support.h"
#include "nats_server_process.h"

namespace kal::e2e {
namespace {

using reliability::kRecord;
using reliability::ReadBytes;
using reliability::ScratchDir;
using reliability::SizeOf;
using reliability::WaitUntil;

constexpr int kWaitMs = 15000;
constexpr std::string_view kUp = "\x1b[A", kDown = "\x1b[B", kAltF8 = "\x1b[19;3~";

// One computer of the station: the real logger with --net and --station in its directory.
struct Computer {
  reliability::Logger logger;
  std::filesystem::path dir;
  std::string id;

  Computer(const ScratchDir& scratch, const std::string& name, std::string station)
      : dir(scratch / name), id(std::move(station)) {
    std::filesystem::create_directories(dir);
  }
  bool Start(const test::NatsServer& server) { return Start(server.Url()); }
  bool Start(const std::string& urls) {
    Launch launch{KALDERON_BINARY,
                  {"--net", urls, "--station", id, "TEST"},
                  {{"TERM", "tmux-256color"}, {"LANG", "C.UTF-8"}}};
    // A sanitizer's report goes where the test's own settings send it (not only the pane).
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
      launch.env.emplace_back("ASAN_OPTIONS", asan);
    launch.workingDir = dir.string();
    return logger.tmux.Start(launch);
  }
  // A log with the station's header: the help page and the time dialog, then the entry line.
  bool StartWithHeader(const test::NatsServer& server) { return StartWithHeader(server.Url()); }
  bool StartWithHeader(const std::string& urls) {
    reliability::WriteBytes(dir / "TEST.PAR", reliability::ParameterFile(false));
    return Start(urls) && logger.Open();
  }
  PtyHarness& tmux() { return logger.tmux; }
  bool Shows(const std::string& text) { return tmux().WaitForText(text, kWaitMs); }
  bool SavedContact(const std::string& call) { return logger.SavedContact(dir / "TEST.LOG", call); }
  std::string Log() const { return ReadBytes(dir / "TEST.LOG"); }
  bool Quit() {
    logger.Quit();
    return tmux().WaitForExit(kWaitMs) == 0;
  }
};

// A record's fields as text, read independently of the program: each counted field cut to
// its capacity (the bytes past a field's length do not count).
std::string FieldText(std::string_view record) {
  struct Counted {
    std::size_t offset, capacity;
  };
  constexpr Counted kFields[] = {{0, 4},  {5, 6},  {12, 4}, {17, 14}, {32, 2},
                                 {35, 3}, {39, 3}, {43, 4}, {48, 2},  {53, 2}};
  std::string text;
  for (const Counted& f : kFields) {
    std::size_t length = std::min<std::size_t>(static_cast<uint8_t>(record[f.offset]), f.capacity);
    text += std::string(record.substr(f.offset + 1, length)) + "|";
  }
  return text + std::to_string(static_cast<uint8_t>(record[51])) + "|" +
         std::to_string(static_cast<uint8_t>(record[52]));
}

// The fields of a station's contacts by slot, from its log file.
std::map<int, std::string> LogOf(const Computer& computer) {
  const std::string log = computer.Log();
  std::map<int, std::string> fields;
  for (std::size_t i = 0; (i + 1) * kRecord <= log.size(); ++i) {
    fields[static_cast<int>(i + 1)] = FieldText(std::string_view(log).substr(i * kRecord, kRecord));
  }
  return fields;
}

// The same for what a computer knows of another station, from its companion file: a mark of
// 8 bytes, then entries of 68 bytes (the station ID in two bytes, blank-filled; the computer's
// incarnation, 4 bytes, and the number, 2 bytes, low byte first; the record; the frequency), a
// later entry for a contact replacing an earlier one.
std::map<int, std::string> KnownOf(const Computer& computer, const std::string& station) {
  const std::string net = ReadBytes(computer.dir / "TEST.NET");
  std::string id = station;
  id.resize(2, ' ');
  std::map<int, std::string> fields;
  for (std::size_t at = 8; at + 68 <= net.size(); at += 68) {
    if (net.substr(at, 2) != id) continue;
    const int slot = static_cast<uint8_t>(net[at + 6]) | static_cast<uint8_t>(net[at + 7]) << 8;
    fields[slot] = FieldText(std::string_view(net).substr(at + 8, kRecord));
  }
  return fields;
}

// The libraries of the station network found in a process's memory map.
std::string NetLibrariesOf(int pid) {
  const std::string maps = ReadBytes("/proc/" + std::to_string(pid) + "/maps");
  std::string found;
  for (const char* name : {"libnats", "libssl", "libcrypto"}) {
    if (maps.find(name) != std::string::npos) found += std::string(name) + " ";
  }
  return found;
}

// nats.c and OpenSSL are in memory only in a run with the network: a run without it logs
// a contact without them; one with it has them once the station is up.
TEST(StationE2e, NatsAndOpenSslAreLoadedOnlyWithTheNetwork) {
  ScratchDir scratch;
  reliability::Logger plain;
  std::filesystem::create_directories(scratch / "plain");
  ASSERT_TRUE(plain.Start(scratch / "plain"));
  ASSERT_TRUE(reliability::OpenNewLog(plain.tmux));
  ASSERT_TRUE(plain.SavedContact(scratch / "plain" / "TEST.LOG", "DL1ABC"));
  const int plainPid = plain.tmux.PanePid();
  ASSERT_GT(plainPid, 0);
  EXPECT_EQ(NetLibrariesOf(plainPid), "");

  test::NatsServer server(scratch / "store");
  Computer one(scratch, "one", "1");
  ASSERT_TRUE(one.Start(server));
  ASSERT_TRUE(reliability::OpenNewLog(one.tmux()));
  ASSERT_TRUE(one.Shows("STN 1   UP")) << one.logger.Screen();
  const int netPid = one.tmux().PanePid();
  ASSERT_GT(netPid, 0);
  EXPECT_EQ(NetLibrariesOf(netPid), "libnats libssl libcrypto ");

  plain.Quit();
  EXPECT_EQ(plain.tmux.WaitForExit(kWaitMs), 0);
  EXPECT_TRUE(one.Quit());
}

TEST(StationE2e, TwoStationsShareTheLogAndCatchUpAfterTheServerWasAway) {
  ScratchDir scratch;
  test::NatsServer server(scratch / "store");
  Computer one(scratch, "one", "1"), two(scratch, "two", "2");
  ASSERT_TRUE(one.Start(server));
  ASSERT_TRUE(reliability::OpenNewLog(one.tmux()));
  ASSERT_TRUE(two.StartWithHeader(server));
  ASSERT_TRUE(one.Shows("STN 1   UP")) << one.logger.Screen();
  ASSERT_TRUE(one.SavedContact("DL1ABC"));
  ASSERT_TRUE(two.Shows("OTH      1")) << two.logger.Screen();
  // A dupe whichever station logged it: the call marked, the list naming station 1.
  two.tmux().Send("DL1ABC\r");
  ASSERT_TRUE(two.Shows("DL1ABC\u2588\u2588\u2588\u2588\u2588\u2588\u2588")) << two.logger.Screen();
  EXPECT_TRUE(two.Shows("1   1 ")) << two.logger.Screen();

  server.Stop();
  ASSERT_TRUE(one.Shows("STN 1 DOWN")) << one.logger.Screen();
  ASSERT_TRUE(one.SavedContact("OK1XYZ"));  // logging goes on
  ASSERT_TRUE(one.Shows("OUT      1")) << one.logger.Screen();
  ASSERT_TRUE(server.Start());
  EXPECT_TRUE(one.Shows("STN 1   UP")) << one.logger.Screen();
  EXPECT_TRUE(one.Shows("OTH      0")) << one.logger.Screen();
  EXPECT_TRUE(two.Shows("OTH      2")) << two.logger.Screen();
  EXPECT_TRUE(one.Quit());
  EXPECT_EQ(KnownOf(two, "1"), LogOf(one));
}

TEST(StationE2e, AServerStartedWithoutItsStoreGetsEveryStationsContactsBack) {
  ScratchDir scratch;
  test::NatsServer server(scratch / "store");
  Computer one(scratch, "one", "1"), two(scratch, "two", "2");
  ASSERT_TRUE(one.StartWithHeader(server));
  ASSERT_TRUE(two.StartWithHeader(server));
  ASSERT_TRUE(one.SavedContact("DL1ABC"));
  ASSERT_TRUE(two.SavedContact("OK1XYZ"));
  ASSERT_TRUE(one.Shows("OTH      1"));
  ASSERT_TRUE(server.StartAfresh());
  // A third computer, started on the new, empty server, learns both stations' contacts.
  Computer three(scratch, "three", "3");
  ASSERT_TRUE(three.StartWithHeader(server));
  EXPECT_TRUE(three.Shows("OTH      2")) << three.logger.Screen();
  EXPECT_TRUE(one.Shows("STN 1   UP"));
  ASSERT_TRUE(three.Quit());
  EXPECT_EQ(KnownOf(three, "1"), LogOf(one));
  EXPECT_EQ(KnownOf(three, "2"), LogOf(two));
}

TEST(StationE2e, ASpareComputerTakesOverAGoneStationAndTheSameIdTwiceIsRefused) {
  ScratchDir scratch;
  test::NatsServer server(scratch / "store");
  Computer one(scratch, "one", "1");
  ASSERT_TRUE(one.StartWithHeader(server));
  for (const char* call : {"DL1ABC", "OK1XYZ", "S51AA"}) ASSERT_TRUE(one.SavedContact(call));

  // The same ID on another computer while the first runs: refused, naming the first.
  Computer twice(scratch, "twice", "1");
  reliability::WriteBytes(twice.dir / "TEST.PAR", reliability::ParameterFile(false));
  ASSERT_TRUE(twice.Start(server));
  EXPECT_EQ(twice.tmux().WaitForExit(kWaitMs), 2);
  EXPECT_TRUE(twice.Shows("station 1 is running already (")) << twice.logger.Screen();
  EXPECT_TRUE(twice.Shows("pid " + std::to_string(one.tmux().PanePid()) + ")"))
      << twice.logger.Screen();

  ASSERT_TRUE(one.Quit());
  Computer spare(scratch, "spare", "1");
  ASSERT_TRUE(spare.Start(server));
  ASSERT_TRUE(spare.logger.Open()) << spare.logger.Screen();  // no header form
  EXPECT_EQ(ReadBytes(spare.dir / "TEST.PAR"), ReadBytes(one.dir / "TEST.PAR"));
  EXPECT_EQ(spare.Log(), one.Log());
  ASSERT_TRUE(spare.SavedContact("YU7AA"));
  ASSERT_EQ(spare.Log().size(), 4 * kRecord);
  EXPECT_EQ(FieldText(spare.Log().substr(3 * kRecord)).substr(0, 5), "   4|");
  EXPECT_TRUE(spare.Quit());
}

// A cluster's steps (a server gone, its leaders elected again) take some seconds.
constexpr int kClusterWaitMs = 90000;

TEST(StationE2e, OnAClusterLosingOneServerThenASecondLoggingGoesOnAndNothingIsLost) {
  ScratchDir scratch;
  test::NatsCluster cluster(scratch / "cluster");
  ASSERT_TRUE(cluster.Started());
  Computer one(scratch, "one", "1"), two(scratch, "two", "2");
  ASSERT_TRUE(one.StartWithHeader(cluster.Urls()));
  ASSERT_TRUE(two.StartWithHeader(cluster.Urls()));
  ASSERT_TRUE(one.SavedContact("DL1ABC"));
  ASSERT_TRUE(two.tmux().WaitForText("OTH      1", kClusterWaitMs)) << two.logger.Screen();

  cluster.Server(0).Kill();
  ASSERT_TRUE(one.SavedContact("OK1XYZ"));
  ASSERT_TRUE(two.SavedContact("YT2BB"));
  EXPECT_TRUE(two.tmux().WaitForText("OTH      2", kClusterWaitMs)) << two.logger.Screen();
  EXPECT_TRUE(one.tmux().WaitForText("OTH      1", kClusterWaitMs)) << one.logger.Screen();

  // No quorum: the contacts are saved as ever and wait, the status says so.
  cluster.Server(1).Kill();
  ASSERT_TRUE(one.SavedContact("S51AA"));
  EXPECT_TRUE(one.tmux().WaitForText("STN 1 HOLD", kClusterWaitMs)) << one.logger.Screen();
  ASSERT_TRUE(one.SavedContact("HA5CC"));
  EXPECT_TRUE(one.Shows("OUT      2")) << one.logger.Screen();

  ASSERT_TRUE(cluster.Server(0).Start());
  EXPECT_TRUE(one.tmux().WaitForText("STN 1   UP", kClusterWaitMs)) << one.logger.Screen();
  EXPECT_TRUE(two.tmux().WaitForText("OTH      4", kClusterWaitMs)) << two.logger.Screen();
  ASSERT_TRUE(cluster.Server(1).Start());
  ASSERT_TRUE(one.Quit());
  ASSERT_TRUE(two.Quit());
  EXPECT_EQ(KnownOf(two, "1"), LogOf(one));
  EXPECT_EQ(KnownOf(one, "2"), LogOf(two));
  EXPECT_EQ(LogOf(one).size(), 4u);
}

// Seeded random work on one computer: new contacts (from a small pool of calls, so that
// duplicates happen), corrections and invalid marks of earlier contacts, band and period
// changes.
void RandomWork(Computer& computer, std::mt19937& random, int operations) {
  const std::vector<std::string> calls = {"DL1ABC", "OK1XYZ", "S51AA", "YT2BB", "HA5CC", "9A1DD"};
  const std::vector<std::string> districts = {"AD", "KB", "BC", "UC"};
  int contacts = static_cast<int>(computer.Log().size() / kRecord);
  for (int n = 0; n < operations; ++n) {
    const int kind = static_cast<int>(random() % 10);
    if (kind < 5 || contacts < 3) {
      ASSERT_TRUE(computer.SavedContact(calls[random() % calls.size()]))
          << computer.logger.Screen();
      ++contacts;
    } else if (kind < 7) {
      // A correction: the number and district of an earlier contact typed anew; completing it
      // moves one line down, the Down keys the rest of the way to the new line.
      const int up = 1 + static_cast<int>(random() % 2);
      std::string keys;
      for (int k = 0; k < up; ++k) keys += kUp;
      keys += "\r\r\r" + std::to_string(100 + random() % 900) + "\r" +
              districts[random() % districts.size()] + "\r";
      for (int k = 1; k < up; ++k) keys += kDown;
      computer.tmux().Send(keys);
    } else if (kind < 8) {
      computer.tmux().Send(std::string(kUp) + std::string(kUp) + std::string(kAltF8) +
                           std::string(kDown) + std::string(kDown));
    } else if (kind < 9) {
      computer.tmux().Send(random() % 2 ? "\x1b[1;3P" : "\x1b[1;3Q");  // Alt-F1, Alt-F2
    } else {
      computer.tmux().Send(
          std::string("\x1b").append(std::to_string(1 + random() % 3)));  // Alt-1..3
    }
    ASSERT_TRUE(computer.tmux().WaitUntilKeysTaken(kWaitMs));
  }
}

TEST(StationE2e, AfterSeededRandomWorkWithTheServerStoppedEveryViewEqualsTheLogFiles) {
  ScratchDir scratch;
  test::NatsServer server(scratch / "store");
  Computer one(scratch, "one", "1"), two(scratch, "two", "2");
  ASSERT_TRUE(one.StartWithHeader(server));
  ASSERT_TRUE(two.StartWithHeader(server));
  std::mt19937 random(20261225);
  // Rounds of work on both computers, the server stopped after every even round and started
  // after every odd one; KALDERON_NET_ROUNDS asks for a longer run (a soak).
  const char* asked = std::getenv("KALDERON_NET_ROUNDS");
  const int rounds = asked != nullptr ? std::max(2, std::atoi(asked)) : 4;
  constexpr int kOperations = 15;
  for (int round = 0; round < rounds; ++round) {
    RandomWork(one, random, kOperations);
    RandomWork(two, random, kOperations);
    if (round % 2 == 0) {
      server.Stop();
    } else {
      ASSERT_TRUE(server.Start());
    }
  }
  ASSERT_TRUE(server.Start());
  // Everything is out, then each computer quits; the first starts once more to learn what the
  // second did last, and the second once more as a fresh start of its own.
  for (Computer* c : {&one, &two}) {
    ASSERT_TRUE(c->Shows("STN " + c->id + "   UP")) << c->logger.Screen();
    ASSERT_TRUE(c->Shows("OTH ")) << c->logger.Screen();
  }
  ASSERT_TRUE(one.Quit());
  ASSERT_TRUE(WaitUntil([&] { return KnownOf(two, "1") == LogOf(one); }, kWaitMs));
  ASSERT_TRUE(two.Quit());
  for (Computer* c : {&one, &two}) {
    Computer again(scratch, c->dir.filename().string(), c->id);
    ASSERT_TRUE(again.Start(server));
    ASSERT_TRUE(again.logger.Open());
    const Computer& other = c == &one ? two : one;
    const std::size_t theirs = LogOf(other).size();
    EXPECT_TRUE(again.Shows("OTH" + std::string(7 - std::to_string(theirs).size(), ' ') +
                            std::to_string(theirs)))
        << again.logger.Screen();
    ASSERT_TRUE(again.Quit());
    EXPECT_EQ(KnownOf(*c, other.id), LogOf(other));
  }
  EXPECT_GT(LogOf(one).size(), 10u);
  EXPECT_GT(LogOf(two).size(), 10u);
}

// "hhmm" six minutes from now (UTC), on the same day: ahead when that is still today, else
// behind; `ahead` tells which.
std::string SixMinutesAway(bool& ahead) {
  const auto now = std::chrono::system_clock::now();
  auto text = [](std::chrono::system_clock::time_point at, std::tm& utc) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    gmtime_r(&seconds, &utc);
    char hhmm[8];
    std::snprintf(hhmm, sizeof hhmm, "%02d%02d", utc.tm_hour % 100, utc.tm_min % 100);
    return std::string(hhmm);
  };
  std::tm today{}, later{};
  text(now, today);
  const std::string after = text(now + std::chrono::minutes(6), later);
  ahead = later.tm_mday == today.tm_mday;
  return ahead ? after : text(now - std::chrono::minutes(6), later);
}

TEST(StationE2e, AClockOutOfStepIsToldAndSetFromTheOthersAndTalkLeavesTheEntryLine) {
  ScratchDir scratch;
  test::NatsServer server(scratch / "store");
  Computer one(scratch, "one", "1"), two(scratch, "two", "2");
  ASSERT_TRUE(two.StartWithHeader(server));
  // Station 1's operator sets its clock six minutes off in the start-up "TIME OK?" dialog.
  reliability::WriteBytes(one.dir / "TEST.PAR", reliability::ParameterFile(false));
  ASSERT_TRUE(one.Start(server));
  ASSERT_TRUE(one.Shows("H E L P"));
  one.tmux().Send("\x1b");
  ASSERT_TRUE(one.Shows("TIME OK?"));
  bool ahead = true;
  one.tmux().Send(SixMinutesAway(ahead) + "\r\r");
  const std::string oneSign = ahead ? "+" : "-", twoSign = ahead ? "-" : "+";
  EXPECT_TRUE(one.Shows("CLK  " + oneSign)) << one.logger.Screen();
  EXPECT_TRUE(two.Shows("CLK  " + twoSign)) << two.logger.Screen();

  // Alt-T offers the others' clock: Enter twice takes it, and both warnings go.
  one.tmux().Send("\x1bt");
  ASSERT_TRUE(one.Shows("NET  : ")) << one.logger.Screen();
  one.tmux().Send("\r\r");
  EXPECT_TRUE(one.Shows("OTH      0")) << one.logger.Screen();
  EXPECT_TRUE(two.Shows("OTH      0")) << two.logger.Screen();

  // A pass from station 1 while station 2's operator types a call.
  two.tmux().Send("OH2");
  ASSERT_TRUE(two.tmux().WaitUntilKeysTaken(kWaitMs));
  const std::string cursor = two.tmux().PaneFormat("#{cursor_x},#{cursor_y}");
  one.tmux().Send("\x1bk");
  ASSERT_TRUE(one.Shows(" TALK ")) << one.logger.Screen();
  one.tmux().Send("OH2ABC mult\r7055\r");
  EXPECT_TRUE(two.Shows("\u255a\u2550 1: 7055 OH2ABC MULT \u2550")) << two.logger.Screen();
  EXPECT_TRUE(one.Shows(" 1: 7055 OH2ABC MULT ")) << one.logger.Screen();
  EXPECT_EQ(two.tmux().PaneFormat("#{cursor_x},#{cursor_y}"), cursor);
  ASSERT_TRUE(two.SavedContact("ABC"));  // the call typed on: OH2ABC
  EXPECT_NE(two.Log().find("OH2ABC"), std::string::npos);
  EXPECT_TRUE(one.Quit());
  EXPECT_TRUE(two.Quit());
}

}  // namespace
}  // namespace kal::e2e
