// The link's logins and TLS against real nats-servers started by the test: each station's
// user writes only its own keys and reads the rest, a station writing another's keys or
// giving a wrong password is refused and told why, and TLS is checked with the station's CA.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "nats_access_fixture.h"
#include "nats_creds_fixture.h"
#include "platform/nats_station_link.h"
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

}  // namespace
}  // namespace kal::platform
