// The station's logins and TLS in the real binary against real nats-servers: two computers
// sharing the log over TLS with their own users, and a computer with a wrong password or
// another station's user that logs on locally, tells why on its screen and at its end, and
// never shows its password.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/pty_harness.h"
#include "e2e/reliability_support.h"
#include "nats_access_fixture.h"

namespace kal::e2e {
namespace {

using reliability::ScratchDir;

constexpr int kWaitMs = 15000;
const std::string kBucket = "kalderon-YU1ABC";  // the bucket of the test header's contest call
const std::vector<test::StationUser> kUsers = {{"1", "one", "pw-of-one"},
                                               {"2", "two", "pw-of-two"}};

// One computer of the station: the real logger with its login options in its directory, which
// also holds its password file (only its owner may read it).
struct LoggedInComputer {
  reliability::Logger logger;
  std::filesystem::path dir;

  LoggedInComputer(const ScratchDir& scratch, const std::string& name) : dir(scratch / name) {
    std::filesystem::create_directories(dir);
  }
  bool Start(const std::string& url, const std::string& station, const std::string& user,
             const std::string& password, const std::string& ca = "") {
    test::WriteFileWithMode(dir / "password", password + "\n", 0600);
    reliability::WriteBytes(dir / "TEST.PAR", reliability::ParameterFile(false));
    std::vector<std::string> args = {"--net",      url,  "--station",           station,
                                     "--net-user", user, "--net-password-file", "password"};
    if (!ca.empty()) args.insert(args.end(), {"--net-ca", ca});
    args.push_back("TEST");
    Launch launch{KALDERON_BINARY, args, {{"TERM", "tmux-256color"}, {"LANG", "C.UTF-8"}}};
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
      launch.env.emplace_back("ASAN_OPTIONS", asan);
    launch.workingDir = dir.string();
    return logger.tmux.Start(launch) && logger.Open();
  }
  PtyHarness& tmux() { return logger.tmux; }
  bool Shows(const std::string& text) { return tmux().WaitForText(text, kWaitMs); }
  bool SavedContact(const std::string& call) { return logger.SavedContact(dir / "TEST.LOG", call); }
  // Quits; what the terminal shows once the program ended (its messages on standard error).
  std::string QuitAndRead(int& status) {
    logger.Quit();
    status = tmux().WaitForExit(kWaitMs).value_or(-1);
    return tmux().ScreenText();
  }
};

TEST(StationAccessE2e, TwoComputersShareTheLogOverTlsWithTheirOwnUsers) {
  ScratchDir scratch;
  test::TestCertificates certificates;
  ASSERT_TRUE(test::MakeTestCertificates(scratch / "certificates", certificates));
  test::ConfiguredNatsServer server(scratch / "server", kBucket, kUsers, &certificates);
  LoggedInComputer one(scratch, "one"), two(scratch, "two");
  ASSERT_TRUE(one.Start(server.Url("localhost"), "1", "one", "pw-of-one", certificates.ca));
  ASSERT_TRUE(two.Start(server.Url(), "2", "two", "pw-of-two", certificates.ca));
  ASSERT_TRUE(one.Shows("STN 1   UP")) << one.logger.Screen();
  ASSERT_TRUE(one.SavedContact("DL1ABC"));
  EXPECT_TRUE(two.Shows("OTH      1")) << two.logger.Screen();
  ASSERT_TRUE(two.SavedContact("OK1XYZ"));
  EXPECT_TRUE(one.Shows("OTH      1")) << one.logger.Screen();
  int status = -1;
  const std::string end = one.QuitAndRead(status);
  EXPECT_EQ(status, 0) << end;
  EXPECT_EQ(end.find("turned this station away"), std::string::npos) << end;
}

TEST(StationAccessE2e, ARefusedComputerLogsLocallyAndSaysWhyWithoutItsPassword) {
  ScratchDir scratch;
  test::ConfiguredNatsServer server(scratch / "server", kBucket, kUsers);
  LoggedInComputer one(scratch, "one"), wrongPassword(scratch, "wrong"),
      othersUser(scratch, "other");
  ASSERT_TRUE(one.Start(server.Url(), "1", "one", "pw-of-one"));
  ASSERT_TRUE(one.Shows("STN 1   UP")) << one.logger.Screen();

  ASSERT_TRUE(wrongPassword.Start(server.Url(), "2", "two", "not-the-password"));
  EXPECT_TRUE(wrongPassword.Shows("STN 2 DENY")) << wrongPassword.logger.Screen();
  EXPECT_TRUE(wrongPassword.Shows("NET: user or password refused"))
      << wrongPassword.logger.Screen();
  EXPECT_TRUE(wrongPassword.SavedContact("OK1XYZ"));  // logging goes on
  // The contact, the header and the claim to the ID wait.
  EXPECT_TRUE(wrongPassword.Shows("OUT      3")) << wrongPassword.logger.Screen();

  // Station 3 started with station 1's user: the server takes none of its keys.
  ASSERT_TRUE(othersUser.Start(server.Url(), "3", "one", "pw-of-one"));
  EXPECT_TRUE(othersUser.Shows("STN 3 DENY")) << othersUser.logger.Screen();
  EXPECT_TRUE(othersUser.Shows("NET: writing 3.header refused")) << othersUser.logger.Screen();
  EXPECT_TRUE(othersUser.SavedContact("S51AB"));
  ASSERT_TRUE(one.SavedContact("DL1ABC"));
  // Reading goes on: station 1's contact counts in the statistics.
  EXPECT_TRUE(othersUser.Shows("SUM   2")) << othersUser.logger.Screen();

  int status = -1;
  const std::string end = wrongPassword.QuitAndRead(status);
  EXPECT_EQ(status, 0) << end;
  EXPECT_NE(end.find("kalderon: the server turned this station away (user or password refused)"),
            std::string::npos)
      << end;
  EXPECT_EQ(end.find("not-the-password"), std::string::npos) << end;
  EXPECT_EQ(reliability::SizeOf(wrongPassword.dir / "TEST.LOG"), reliability::kRecord);
  // Station 1 never got a contact from the refused computers.
  EXPECT_NE(one.logger.Screen().find("OTH      0"), std::string::npos) << one.logger.Screen();
}

}  // namespace
}  // namespace kal::e2e
