// The link's logins and TLS against real nats-servers started by the test: each station's
// user writes only its own keys and reads the rest, a station writing another's keys or
// giving a wrong password is refused and told why, and TLS is checked with the station's CA.
// A credentials login whose nonce nats.c fails to sign is tried again, against a stand-in.
#include "platform/net/nats_access.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nats_access_fixture.h"
#include "nats_creds_fixture.h"
#include "platform/net/nats_station_link.h"
#include "rigctld_process.h"
#include "test_support.h"

namespace kal::platform {
namespace {

using test::WaitUntil;

const std::string kBucket = "kalderon-TEST";
const std::vector<test::StationUser> kUsers = {{"1", "one", "pw-of-one"},
                                               {"2", "two", "pw-of-two"}};

// A link with everything it reported gathered.
struct Station {
  NatsStationLink link;
  std::map<std::string, std::string> seen;
  LinkNews last;
  Station(const std::string& url, const std::string& id, NatsAccess access)
      : link(url, id, "station " + id, std::move(access)) {}
  void Take() {
    last = link.TakeNews();
    for (const LinkEntry& entry : last.entries) seen[entry.key] = entry.value;
    heard.insert(heard.end(), last.heard.begin(), last.heard.end());
  }
  bool Sees(const std::string& key, const std::string& value) {
    Take();
    return seen.contains(key) && seen[key] == value;
  }
  std::vector<LinkMessage> heard;
  bool Heard(LinkTopic topic, const std::string& from, const std::string& text) {
    Take();
    for (const LinkMessage& m : heard) {
      if (m.topic == topic && m.station == from && m.text == text) return true;
    }
    return false;
  }
  bool Refused(const std::string& why) {
    Take();
    return last.refused == why;
  }
};

NatsAccess Login(const std::string& user, const std::string& password) {
  NatsAccess access;
  access.user = user;
  access.password = password;
  return access;
}

class NatsAccessTest : public test::InTempDir {};

TEST_F(NatsAccessTest, EachStationWritesOnlyItsOwnKeysAndReadsTheRest) {
  test::ConfiguredNatsServer server(dir / "server", kBucket, kUsers);
  Station one(server.Url(), "1", Login("one", "pw-of-one"));
  Station two(server.Url(), "2", Login("two", "pw-of-two"));
  one.link.Join(kBucket);  // the first station makes the bucket with its own user's rights
  one.link.Put("1.header", "header one");
  one.link.Put("1.1", "first");
  ASSERT_TRUE(one.link.WaitAllOut(15000));
  two.link.Join(kBucket);
  two.link.Put("2.1", "other");
  ASSERT_TRUE(WaitUntil([&] { return two.Sees("1.1", "first") && two.Sees("2.1", "other"); }));
  ASSERT_TRUE(WaitUntil([&] { return one.Sees("2.1", "other"); }));
  EXPECT_EQ(one.last.refused, "");
  EXPECT_EQ(one.last.state, LinkState::Connected);
  // A spare computer's start-up finds the station's bucket with the same rights.
  Station spare(server.Url(), "1", Login("one", "pw-of-one"));
  EXPECT_EQ(spare.link.BucketsHolding("kalderon-", "1.header", 5000),
            std::vector<std::string>{kBucket});

  // Station 2 started with station 1's user: it reads everything but writes nothing.
  Station wrong(server.Url(), "2", Login("one", "pw-of-one"));
  wrong.link.Join(kBucket);
  wrong.link.Put("2.1", "overwritten");
  wrong.link.Put("2.2", "added");
  // Reading goes on, and nothing it can send waits: the end of its run is not held up.
  ASSERT_TRUE(WaitUntil([&] {
    return wrong.Refused("NET: writing 2.1 refused") && wrong.last.waiting == 2 &&
           wrong.last.state == LinkState::Connected && wrong.link.WaitAllOut(0);
  }));
  EXPECT_TRUE(wrong.Sees("1.1", "first"));
  EXPECT_TRUE(wrong.Sees("2.1", "other"));
  // The bucket kept station 2's own value and never got the other one.
  one.link.Put("1.2", "second");
  ASSERT_TRUE(WaitUntil([&] { return two.Sees("1.2", "second"); }));
  EXPECT_EQ(two.seen["2.1"], "other");
  EXPECT_FALSE(two.seen.contains("2.2"));
  EXPECT_NE(server.Log().find("Publish Violation"), std::string::npos);

  // A user whose rights name another contest's bucket gets nowhere with this one.
  Station elsewhere(server.Url(), "1", Login("one", "pw-of-one"));
  elsewhere.link.Join("kalderon-OTHER");
  EXPECT_FALSE(elsewhere.link.WaitCaughtUp(15000));
  EXPECT_TRUE(elsewhere.Refused("NET: this contest's bucket refused")) << elsewhere.last.refused;
}

TEST_F(NatsAccessTest, StatusesAndTalkLinesGoOutWithEachStationsRightsAndNoOneSpeaksForAnother) {
  test::ConfiguredNatsServer server(dir / "server", kBucket, kUsers);
  Station one(server.Url(), "1", Login("one", "pw-of-one"));
  Station two(server.Url(), "2", Login("two", "pw-of-two"));
  one.link.Join(kBucket);
  ASSERT_TRUE(one.link.WaitCaughtUp(15000));
  two.link.Join(kBucket);
  ASSERT_TRUE(two.link.WaitCaughtUp(15000));
  ASSERT_TRUE(WaitUntil([&] {
    one.link.Send(LinkTopic::Status, "clock=1");
    return two.Heard(LinkTopic::Status, "1", "clock=1");
  }));
  two.link.Send(LinkTopic::Talk, "hz=0 text=FROM TWO");
  EXPECT_TRUE(WaitUntil([&] { return one.Heard(LinkTopic::Talk, "2", "hz=0 text=FROM TWO"); }));
  EXPECT_EQ(one.last.refused, "");
  EXPECT_EQ(two.last.refused, "");

  // Station 2's ID with station 1's user: its talk line is not permitted and reaches no one,
  // itself included.
  Station wrong(server.Url(), "2", Login("one", "pw-of-one"));
  wrong.link.Join(kBucket);
  ASSERT_TRUE(wrong.link.WaitCaughtUp(15000));
  wrong.link.Send(LinkTopic::Talk, "hz=0 text=FAKE");
  ASSERT_TRUE(WaitUntil([&] {
    return server.Log().find("kalderon." + kBucket + ".talk.2") != std::string::npos;
  })) << server.Log();
  one.link.Send(LinkTopic::Talk, "hz=0 text=AFTER");
  ASSERT_TRUE(WaitUntil([&] { return wrong.Heard(LinkTopic::Talk, "1", "hz=0 text=AFTER"); }));
  EXPECT_FALSE(wrong.Heard(LinkTopic::Talk, "2", "hz=0 text=FAKE"));
  EXPECT_FALSE(two.Heard(LinkTopic::Talk, "2", "hz=0 text=FAKE"));
}

TEST_F(NatsAccessTest, AWrongLoginIsRefusedAndToldAndNeverLogged) {
  test::ConfiguredNatsServer server(dir / "server", kBucket, kUsers);
  struct Case {
    NatsAccess access;
    std::string refused;
  };
  const Case cases[] = {
      {Login("one", "not-the-password"), "NET: user or password refused"},
      {Login("nobody", "pw-of-one"), "NET: user or password refused"},
      {NatsAccess{}, "NET: server wants a login"},
  };
  for (const Case& c : cases) {
    Station station(server.Url(), "1", c.access);
    station.link.Join(kBucket);
    // Start-up's wait ends at once, without the bucket.
    EXPECT_FALSE(station.link.WaitCaughtUp(15000)) << c.refused;
    EXPECT_TRUE(station.Refused(c.refused)) << station.last.refused;
    EXPECT_NE(station.last.state, LinkState::Connected);
    station.link.Put("1.1", "kept locally");
    station.Take();
    EXPECT_EQ(station.last.waiting, 1u);
  }
  // A credentials file goes to nats.c, which finds no user in this one.
  NatsAccess creds;
  creds.credsFile = test::WriteFileWithMode(dir / "station.creds", "no user here\n", 0600);
  test::ConfiguredNatsServer plain(dir / "plain", kBucket, {});
  Station withCreds(plain.Url(), "1", creds);
  withCreds.link.Join(kBucket);
  EXPECT_FALSE(withCreds.link.WaitCaughtUp(15000));
  EXPECT_TRUE(withCreds.Refused("NET: credentials file unusable")) << withCreds.last.refused;
  // The right password gets in afterwards, with what it put while refused.
  Station right(server.Url(), "1", Login("one", "pw-of-one"));
  right.link.Join(kBucket);
  right.link.Put("1.1", "first");
  EXPECT_TRUE(right.link.WaitAllOut(15000));
  EXPECT_TRUE(right.Refused(""));
  EXPECT_EQ(server.Log().find("not-the-password"), std::string::npos);
}

TEST_F(NatsAccessTest, TlsIsCheckedWithTheStationsCa) {
  test::TestCertificates certificates;
  ASSERT_TRUE(test::MakeTestCertificates(dir / "certificates", certificates));
  test::ConfiguredNatsServer server(dir / "server", kBucket, kUsers, &certificates);
  NatsAccess access = Login("one", "pw-of-one");
  access.caFile = certificates.ca;
  // By address (checked against the CA) and by name (the certificate must carry it).
  for (const std::string host : {"127.0.0.1", "localhost"}) {
    Station one(server.Url(host), "1", access);
    one.link.Join(kBucket);
    one.link.Put("1.1", "over " + host);
    EXPECT_TRUE(one.link.WaitAllOut(15000)) << host;
    EXPECT_TRUE(WaitUntil([&] { return one.Sees("1.1", "over " + host); })) << host;
  }
  NatsAccess otherCa = access;
  otherCa.caFile = certificates.otherCa;
  NatsAccess noTls = access;
  noTls.caFile.clear();
  const std::pair<NatsAccess, std::string> refusals[] = {
      {otherCa, "NET: server's certificate refused"},
      {noTls, "NET: server wants TLS (--net-ca)"},
  };
  for (const auto& [refusedAccess, why] : refusals) {
    Station station(server.Url(), "1", refusedAccess);
    station.link.Join(kBucket);
    EXPECT_FALSE(station.link.WaitCaughtUp(15000)) << why;
    EXPECT_TRUE(station.Refused(why)) << station.last.refused;
  }
  // A certificate for another name is good by address but refused by name.
  test::ConfiguredNatsServer elsewhere(dir / "elsewhere", kBucket, kUsers, &certificates, true);
  Station byAddress(elsewhere.Url(), "1", access);
  byAddress.link.Join(kBucket);
  EXPECT_TRUE(byAddress.link.WaitCaughtUp(15000));
  Station byName(elsewhere.Url("localhost"), "1", access);
  byName.link.Join(kBucket);
  EXPECT_FALSE(byName.link.WaitCaughtUp(15000));
  EXPECT_TRUE(byName.Refused("NET: server's certificate refused")) << byName.last.refused;
  // A station asking for TLS from a server without it.
  test::ConfiguredNatsServer plain(dir / "plain", kBucket, {});
  Station station(plain.Url(), "1", NatsAccess{"", "", "", certificates.ca});
  station.link.Join(kBucket);
  EXPECT_FALSE(station.link.WaitCaughtUp(15000));
  EXPECT_TRUE(station.Refused("NET: server offers no TLS")) << station.last.refused;
}

TEST_F(NatsAccessTest, CredentialsFilesGiveEachStationOnlyItsOwnKeys) {
  test::OperatorSetup setup;
  ASSERT_TRUE(test::MakeOperatorSetup(dir / "operator", kBucket, {"1", "2"}, setup));
  test::ConfiguredNatsServer server(dir / "server", kBucket, {}, nullptr, false, setup.serverLines);
  NatsAccess one, two;
  one.credsFile = setup.creds[0];
  two.credsFile = setup.creds[1];
  Station first(server.Url(), "1", one);
  Station second(server.Url(), "2", two);
  first.link.Join(kBucket);
  first.link.Put("1.1", "first");
  ASSERT_TRUE(first.link.WaitAllOut(15000)) << first.last.refused << server.Log();
  second.link.Join(kBucket);
  second.link.Put("2.1", "other");
  EXPECT_TRUE(WaitUntil([&] { return second.Sees("1.1", "first") && first.Sees("2.1", "other"); }));
  // Station 3 with station 1's credentials reads but cannot write.
  Station third(server.Url(), "3", one);
  third.link.Join(kBucket);
  third.link.Put("3.1", "refused");
  EXPECT_TRUE(WaitUntil([&] { return third.Refused("NET: writing 3.1 refused"); }));
  EXPECT_TRUE(third.Sees("2.1", "other"));
  // Without credentials the server in operator mode lets nobody in.
  Station none(server.Url(), "4", NatsAccess{});
  none.link.Join(kBucket);
  EXPECT_FALSE(none.link.WaitCaughtUp(15000));
  EXPECT_TRUE(none.Refused("NET: server wants a login")) << none.last.refused;
}

// A stand-in for a server that wants signed logins: the connections are offered the nonces
// in turn (the last one for all after), and a login without the nonce's signature is refused
// as nats-server refuses it. Whether each login came signed is noted.
class NonceOfferingServer {
 public:
  explicit NonceOfferingServer(std::vector<std::string> nonces) : nonces_(std::move(nonces)) {
    listener_ = test::ListenOnLoopback(port_, 8);
    server_ = std::thread([this] { Serve(); });
  }
  ~NonceOfferingServer() {
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    server_.join();
    for (int fd : kept_) close(fd);
  }
  NonceOfferingServer(const NonceOfferingServer&) = delete;
  NonceOfferingServer& operator=(const NonceOfferingServer&) = delete;

  std::string Url() const { return "nats://127.0.0.1:" + std::to_string(port_); }
  std::vector<bool> SignedLogins() const {
    std::lock_guard lock(mutex_);
    return signed_;
  }

 private:
  void Serve() {
    for (std::size_t served = 0;; ++served) {
      const int client = accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      const std::string& nonce = nonces_[std::min(served, nonces_.size() - 1)];
      test::SendAll(client, R"(INFO {"server_id":"STAND-IN","version":"2.9.10","proto":1,)"
                            R"("max_payload":1048576,"auth_required":true,"nonce":")" +
                                nonce + "\"}\r\n");
      const bool loginSigned = ReadLogin(client).find(R"("sig":")") != std::string::npos;
      {
        std::lock_guard lock(mutex_);
        signed_.push_back(loginSigned);
      }
      test::SendAll(client, loginSigned ? "PONG\r\n" : "-ERR 'Authorization Violation'\r\n");
      if (loginSigned) {
        kept_.push_back(client);
      } else {
        close(client);
      }
    }
  }
  // The client's CONNECT, up to the PING that follows it.
  static std::string ReadLogin(int fd) {
    std::string got;
    char buffer[4096];
    while (got.find("PING\r\n") == std::string::npos) {
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, 15000) <= 0) break;
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  const std::vector<std::string> nonces_;
  int listener_ = -1;
  int port_ = 0;
  std::vector<int> kept_;
  mutable std::mutex mutex_;
  std::vector<bool> signed_;
  std::thread server_;
};

// A user's credentials file for the fixed seed below; the JWT is only passed on.
NatsAccess FixedUserCredentials(const std::filesystem::path& dir) {
  std::string seed;
  seed += static_cast<char>(test::kSeedKey | (test::kUserKey >> 5));
  seed += static_cast<char>((test::kUserKey & 31) << 3);
  seed += "kalderon-test-user-seed-32-bytes";
  NatsAccess access;
  access.credsFile = test::WriteFileWithMode(dir / "user.creds",
                                             "-----BEGIN NATS USER JWT-----\n"
                                             "eyJ0eXAiOiJKV1QifQ.e30.c3RhbmQtaW4\n"
                                             "------END NATS USER JWT------\n\n"
                                             "-----BEGIN USER NKEY SEED-----\n" +
                                                 test::Base32(test::WithChecksum(seed)) +
                                                 "\n------END USER NKEY SEED------\n",
                                             0600);
  return access;
}

// The seed's ed25519 signature of "nonce37" starts with a zero byte, that of "nonce1" not.
TEST_F(NatsAccessTest, ACredentialsLoginRefusedForItsNonceIsTriedAgainWithAnother) {
  const NatsAccess creds = FixedUserCredentials(dir);
  struct Case {
    std::vector<std::string> nonces;
    NatsAccess access;
    natsStatus status;
    std::vector<bool> signedLogins;
  };
  const Case cases[] = {
      {{"nonce37", "nonce1"}, creds, NATS_OK, {false, true}},
      {{"nonce1"}, creds, NATS_OK, {true}},
      // A login that is refused however often it is tried gives up after a few.
      {{"nonce37"}, creds, NATS_CONNECTION_AUTH_FAILED, {false, false, false, false}},
      // A password is refused once: a new nonce does not change it.
      {{"nonce37", "nonce1"}, Login("one", "pw"), NATS_CONNECTION_AUTH_FAILED, {false}},
  };
  for (const Case& c : cases) {
    NonceOfferingServer server(c.nonces);
    natsOptions* options = nullptr;
    ASSERT_EQ(natsOptions_Create(&options), NATS_OK);
    natsOptions_SetURL(options, server.Url().c_str());
    ASSERT_TRUE(ApplyAccess(options, server.Url(), c.access));
    natsConnection* connection = nullptr;
    EXPECT_EQ(ConnectLoggingIn(&connection, options, c.access), c.status) << c.nonces[0];
    EXPECT_EQ(server.SignedLogins(), c.signedLogins) << c.nonces[0];
    natsConnection_Destroy(connection);
    natsOptions_Destroy(options);
  }
}

}  // namespace
}  // namespace kal::platform
