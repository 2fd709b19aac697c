// The link to the other stations through a real nats-server started by the test: sharing a
// bucket, the server going away and coming back with or without its store, and a second
// program with the same station ID; and through a real three-server cluster.
#include "platform/net/nats_station_link.h"

#include <gtest/gtest.h>
#include <nats/nats.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "nats_server_process.h"
#include "test_support.h"

namespace kal::platform {
namespace {

using test::WaitUntil;

const std::string kBucket = "kalderon-TEST";

// A link with everything it reported gathered.
struct Station {
  NatsStationLink link;
  std::map<std::string, std::string> seen;
  std::vector<LinkMessage> heard;
  LinkNews last;
  Station(const std::string& url, const std::string& id, const std::string& self)
      : link(url, id, self) {}
  void Take() {
    last = link.TakeNews();
    for (const LinkEntry& entry : last.entries) seen[entry.key] = entry.value;
    heard.insert(heard.end(), last.heard.begin(), last.heard.end());
  }
  // Whether the station heard this message (taking what the link has).
  bool Heard(LinkTopic topic, const std::string& from, const std::string& text) {
    Take();
    for (const LinkMessage& m : heard) {
      if (m.topic == topic && m.station == from && m.text == text) return true;
    }
    return false;
  }
  bool Sees(const std::string& key, const std::string& value) {
    Take();
    return seen.contains(key) && seen[key] == value;
  }
  bool AllOutAndUp() {
    Take();
    return last.state == LinkState::Connected && last.waiting == 0;
  }
};

class NatsStationLinkTest : public test::InTempDir {};

// A stray client of the bucket, as a station's own NATS tools (or a mistake) would be: it
// writes, deletes and purges behind the stations' backs.
struct StrayClient {
  natsConnection* connection = nullptr;
  jsCtx* js = nullptr;
  kvStore* kv = nullptr;
  explicit StrayClient(const std::string& url) {
    if (natsConnection_ConnectTo(&connection, url.c_str()) != NATS_OK) return;
    if (natsConnection_JetStream(&js, connection, nullptr) != NATS_OK) return;
    js_KeyValue(&kv, js, kBucket.c_str());
  }
  ~StrayClient() {
    if (kv != nullptr) kvStore_Destroy(kv);
    if (js != nullptr) jsCtx_Destroy(js);
    if (connection != nullptr) natsConnection_Destroy(connection);
  }
  bool Put(const std::string& key, const std::string& value) {
    uint64_t revision = 0;
    return kv != nullptr && kvStore_Put(&revision, kv, key.c_str(), value.data(),
                                        static_cast<int>(value.size())) == NATS_OK;
  }
  bool Delete(const std::string& key) {
    return kv != nullptr && kvStore_Delete(kv, key.c_str()) == NATS_OK;
  }
  bool PurgeStream() {
    return js != nullptr &&
           js_PurgeStream(js, ("KV_" + kBucket).c_str(), nullptr, nullptr) == NATS_OK;
  }
  std::string Get(const std::string& key) {
    kvEntry* entry = nullptr;
    if (kv == nullptr || kvStore_Get(&entry, kv, key.c_str()) != NATS_OK) return {};
    std::string value(static_cast<const char*>(kvEntry_Value(entry)),
                      static_cast<std::size_t>(kvEntry_ValueLen(entry)));
    kvEntry_Destroy(entry);
    return value;
  }
};

// A cluster's steps (a server gone, the leaders elected again) take some seconds.
constexpr int kClusterWaitMs = 90000;

// How many servers keep the bucket, asked of the servers at `url` apart from the link; 0 when
// they do not answer.
int64_t BucketReplicas(const std::string& url) {
  natsConnection* connection = nullptr;
  int64_t replicas = 0;
  if (natsConnection_ConnectTo(&connection, url.c_str()) != NATS_OK) return 0;
  jsCtx* js = nullptr;
  jsStreamInfo* info = nullptr;
  if (natsConnection_JetStream(&js, connection, nullptr) == NATS_OK &&
      js_GetStreamInfo(&info, js, ("KV_" + kBucket).c_str(), nullptr, nullptr) == NATS_OK) {
    replicas = info->Config->Replicas;
    jsStreamInfo_Destroy(info);
  }
  jsCtx_Destroy(js);
  natsConnection_Destroy(connection);
  return replicas;
}

TEST_F(NatsStationLinkTest, StationsShareTheBucketAndFindIt) {
  test::NatsServer server(dir / "store");
  Station one(server.Url(), "1", "one");
  one.link.Join(kBucket);
  one.link.Put("1.1", "first");
  one.link.Put("1.header", "header");
  ASSERT_TRUE(WaitUntil([&] { return one.AllOutAndUp(); }));
  EXPECT_TRUE(one.Sees("1.1", "first"));  // a station's watch shows its own keys too
  EXPECT_EQ(BucketReplicas(server.Url()), 1);

  Station two(server.Url(), "2", "two");
  EXPECT_EQ(two.link.BucketsHolding("kalderon-", "1.header", 3000),
            std::vector<std::string>{kBucket});
  EXPECT_TRUE(two.link.BucketsHolding("kalderon-", "3.header", 3000).empty());
  two.link.Join(kBucket);
  ASSERT_TRUE(two.link.WaitCaughtUp(5000));
  ASSERT_TRUE(
      WaitUntil([&] { return two.Sees("1.1", "first") && two.Sees("1.header", "header"); }));
  one.link.Put("1.1", "corrected");
  EXPECT_TRUE(WaitUntil([&] { return two.Sees("1.1", "corrected"); }));
  EXPECT_TRUE(two.last.sameStationRunning.empty());
}

TEST_F(NatsStationLinkTest, WhatWaitedWhileTheServerWasAwayGoesOutWhenItReturns) {
  test::NatsServer server(dir / "store");
  Station one(server.Url(), "1", "one");
  one.link.Join(kBucket);
  one.link.Put("1.1", "first");
  ASSERT_TRUE(WaitUntil([&] { return one.AllOutAndUp(); }));
  // A station that watches all along sees what comes after the server's restart too.
  Station watching(server.Url(), "3", "three");
  watching.link.Join(kBucket);
  ASSERT_TRUE(WaitUntil([&] { return watching.Sees("1.1", "first"); }));

  server.Stop();
  ASSERT_TRUE(WaitUntil([&] {
    one.Take();
    return one.last.state == LinkState::Down;
  }));
  one.link.Put("1.2", "second");
  one.Take();
  EXPECT_EQ(one.last.waiting, 1u);
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(WaitUntil([&] { return one.AllOutAndUp(); }));

  Station two(server.Url(), "2", "two");
  two.link.Join(kBucket);
  EXPECT_TRUE(WaitUntil([&] { return two.Sees("1.1", "first") && two.Sees("1.2", "second"); }));
  EXPECT_TRUE(WaitUntil([&] { return watching.Sees("1.2", "second"); }));
}

TEST_F(NatsStationLinkTest, AServerStartedWithoutItsStoreGetsTheKeysBack) {
  test::NatsServer server(dir / "store");
  Station one(server.Url(), "1", "one");
  Station two(server.Url(), "2", "two");
  one.link.Join(kBucket);
  two.link.Join(kBucket);
  one.link.Put("1.1", "first");
  two.link.Put("2.1", "other");
  ASSERT_TRUE(WaitUntil([&] { return one.AllOutAndUp() && two.AllOutAndUp(); }));

  ASSERT_TRUE(server.StartAfresh());
  // Each station puts its own keys back; a station starting now sees both.
  Station three(server.Url(), "3", "three");
  three.link.Join(kBucket);
  EXPECT_TRUE(WaitUntil([&] { return three.Sees("1.1", "first") && three.Sees("2.1", "other"); }));
  EXPECT_TRUE(WaitUntil([&] { return one.AllOutAndUp() && two.AllOutAndUp(); }));
}

TEST_F(NatsStationLinkTest, AKeyAnotherProgramWroteAfterThisOneIsLeftToItAndJunkIsWrittenOver) {
  test::NatsServer server(dir / "store");
  // The original computer of station 2 claims the ID; a spare (frozen original's successor)
  // claims it after it: the original stops writing the claim, nothing goes back and forth.
  Station original(server.Url(), "2", "original");
  original.link.CheckValuesWith(
      [](const std::string&, const std::string& value) { return value.starts_with("claim"); });
  original.link.Join(kBucket);
  original.link.Put("2.owner", "claim original");
  original.link.Put("2.0000000a.1", "contact A1");
  ASSERT_TRUE(WaitUntil([&] { return original.AllOutAndUp(); }));
  StrayClient stray(server.Url());
  // Junk over an own key is no other writer: the link puts its value back.
  ASSERT_TRUE(stray.Put("2.owner", "\xFF\xFF junk"));
  ASSERT_TRUE(WaitUntil([&] { return stray.Get("2.owner") == "claim original"; }));
  original.Take();
  EXPECT_TRUE(original.last.fenced.empty());

  Station spare(server.Url(), "2", "spare");
  spare.link.Join(kBucket);
  spare.link.Put("2.owner", "claim spare");
  spare.link.Put("2.0000000b.1", "contact B1");
  ASSERT_TRUE(WaitUntil([&] { return spare.AllOutAndUp(); }));
  ASSERT_TRUE(WaitUntil([&] {
    original.Take();
    return original.last.fenced == std::vector<std::string>{"2.owner"};
  }));
  // The original goes on with its own contacts; the claim stays the spare's.
  original.link.Put("2.0000000a.2", "contact A2");
  original.link.Put("2.owner", "claim original again");
  ASSERT_TRUE(WaitUntil([&] { return spare.Sees("2.0000000a.2", "contact A2"); }));
  EXPECT_EQ(stray.Get("2.owner"), "claim spare");
  EXPECT_EQ(stray.Get("2.0000000b.1"), "contact B1");
  spare.Take();
  EXPECT_TRUE(spare.last.fenced.empty());
}

TEST_F(NatsStationLinkTest, WhatTheBucketLosesIsPutBackByTheOwnerOrByWhoeverKeepsIt) {
  test::NatsServer server(dir / "store");
  {
    // Station 1 logs and is switched off; station 2 keeps what it learnt of it.
    Station one(server.Url(), "1", "one");
    one.link.Join(kBucket);
    one.link.Put("1.0000000a.1", "first");
    ASSERT_TRUE(WaitUntil([&] { return one.AllOutAndUp(); }));
  }
  Station two(server.Url(), "2", "two");
  two.link.Join(kBucket);
  two.link.Put("2.0000000b.1", "own");
  ASSERT_TRUE(WaitUntil([&] { return two.Sees("1.0000000a.1", "first") && two.AllOutAndUp(); }));
  two.link.Keep("1.0000000a.1", "first");
  // A deleted key: the owner's and the kept one come back.
  StrayClient stray(server.Url());
  ASSERT_TRUE(stray.Delete("1.0000000a.1") && stray.Delete("2.0000000b.1"));
  EXPECT_TRUE(WaitUntil(
      [&] { return stray.Get("1.0000000a.1") == "first" && stray.Get("2.0000000b.1") == "own"; }));
  // The whole stream purged (no marks to watch): the link finds it at its next look.
  ASSERT_TRUE(stray.PurgeStream());
  EXPECT_TRUE(WaitUntil(
      [&] { return stray.Get("1.0000000a.1") == "first" && stray.Get("2.0000000b.1") == "own"; },
      30000));
  // A kept key is never written over a value someone put.
  ASSERT_TRUE(stray.Put("1.0000000a.1", "corrected by its owner"));
  ASSERT_TRUE(WaitUntil([&] { return two.Sees("1.0000000a.1", "corrected by its owner"); }));
  EXPECT_EQ(stray.Get("1.0000000a.1"), "corrected by its owner");
}

TEST_F(NatsStationLinkTest, AServerWithoutJetStreamIsToldAsSuch) {
  test::NatsServer server(dir / "store", "", {});
  server.withJetStream = false;
  ASSERT_TRUE(server.Start());
  Station one(server.Url(), "1", "one");
  one.link.Join(kBucket);
  one.link.Put("1.header", "header");
  EXPECT_TRUE(WaitUntil([&] {
    one.Take();
    return one.last.refused.find("NO JETSTREAM") != std::string::npos;
  })) << one.last.refused;
  EXPECT_NE(one.last.state, LinkState::Connected);
}

TEST_F(NatsStationLinkTest, ASecondProgramWithTheSameIdLearnsWhichOneRuns) {
  test::NatsServer server(dir / "store");
  Station first(server.Url(), "1", "host A, pid 10");
  first.link.Join(kBucket);
  ASSERT_TRUE(first.link.WaitCaughtUp(5000));
  Station second(server.Url(), "1", "host B, pid 20");
  second.link.Join(kBucket);
  ASSERT_TRUE(second.link.WaitCaughtUp(5000));
  second.Take();
  EXPECT_EQ(second.last.sameStationRunning, "host A, pid 10");
  first.Take();
  EXPECT_TRUE(first.last.sameStationRunning.empty());
}

TEST_F(NatsStationLinkTest, StatusesAndTalkLinesReachTheOtherStationsAndTalkWaitsForTheServer) {
  test::NatsServer server(dir / "store");
  Station one(server.Url(), "1", "one");
  Station two(server.Url(), "2", "two");
  one.link.Join(kBucket);
  two.link.Join(kBucket);
  ASSERT_TRUE(one.link.WaitCaughtUp(5000) && two.link.WaitCaughtUp(5000));
  // Until both listen, a status may be sent to nobody: it is sent again until heard.
  ASSERT_TRUE(WaitUntil([&] {
    one.link.Send(LinkTopic::Status, "clock=1");
    return two.Heard(LinkTopic::Status, "1", "clock=1");
  }));
  one.link.Send(LinkTopic::Talk, "hz=7055000 text=OH2ABC MULT");
  EXPECT_TRUE(
      WaitUntil([&] { return two.Heard(LinkTopic::Talk, "1", "hz=7055000 text=OH2ABC MULT"); }));
  // The sender hears its own talk line back from the server, never its own status.
  EXPECT_TRUE(
      WaitUntil([&] { return one.Heard(LinkTopic::Talk, "1", "hz=7055000 text=OH2ABC MULT"); }));
  for (const LinkMessage& m : one.heard) EXPECT_NE(m.topic, LinkTopic::Status);

  // Typed while the server is away, a talk line goes out when it is back (heard by whoever
  // listens then: the sender itself at least).
  server.Stop();
  ASSERT_TRUE(WaitUntil([&] {
    one.Take();
    return one.last.state == LinkState::Down;
  }));
  one.link.Send(LinkTopic::Talk, "hz=0 text=BACK SOON");
  ASSERT_TRUE(server.Start());
  EXPECT_TRUE(WaitUntil([&] { return one.Heard(LinkTopic::Talk, "1", "hz=0 text=BACK SOON"); }));
}

TEST_F(NatsStationLinkTest, StationsOnDifferentServersOfAClusterShareTheBucket) {
  test::NatsCluster cluster(dir / "cluster");
  ASSERT_TRUE(cluster.Started());
  Station one(cluster.Server(0).Url(), "1", "one");
  Station two(cluster.Server(2).Url(), "2", "two");
  one.link.Join(kBucket);
  two.link.Join(kBucket);
  one.link.Put("1.1", "first");
  two.link.Put("2.1", "other");
  // A cluster just started may still be choosing its leader: on a loaded machine that takes a
  // while.
  ASSERT_TRUE(WaitUntil([&] { return one.AllOutAndUp() && two.AllOutAndUp(); }, kClusterWaitMs));
  EXPECT_TRUE(WaitUntil([&] { return one.Sees("2.1", "other") && two.Sees("1.1", "first"); }));
  // Told of the cluster by the one server it was given, the link makes the bucket kept by three.
  EXPECT_EQ(BucketReplicas(cluster.Urls()), 3);
}

// Servers that are no cluster, each its own store, given as if they were one: the bucket is
// made on the one the link reached, kept by that one.
TEST_F(NatsStationLinkTest, SeveralServersThatAreNoClusterKeepTheBucketOnce) {
  test::NatsServer a(dir / "a"), b(dir / "b"), c(dir / "c");
  Station one(a.Url() + "," + b.Url() + "," + c.Url(), "1", "one");
  one.link.Join(kBucket);
  one.link.Put("1.1", "first");
  ASSERT_TRUE(WaitUntil([&] { return one.AllOutAndUp(); }));
  std::vector<int64_t> replicas;
  for (const test::NatsServer* server : {&a, &b, &c}) {
    replicas.push_back(BucketReplicas(server->Url()));
  }
  std::sort(replicas.begin(), replicas.end());
  EXPECT_EQ(replicas, (std::vector<int64_t>{0, 0, 1}));
}

// One server killed mid-contest, then a second (no quorum left), then both back: the keys put
// meanwhile wait, the status says the cluster holds them, and all of them reach the bucket.
TEST_F(NatsStationLinkTest, AClusterLosingServersLosesNothing) {
  test::NatsCluster cluster(dir / "cluster");
  ASSERT_TRUE(cluster.Started());
  Station one(cluster.Urls(), "1", "one");
  Station two(cluster.Urls(), "2", "two");
  one.link.Join(kBucket);
  two.link.Join(kBucket);
  one.link.Put("1.1", "first");
  ASSERT_TRUE(
      WaitUntil([&] { return one.AllOutAndUp() && two.Sees("1.1", "first"); }, kClusterWaitMs));
  EXPECT_EQ(BucketReplicas(cluster.Urls()), 3);

  cluster.Server(0).Kill();
  one.link.Put("1.2", "second");
  one.link.Put("1.1", "corrected");
  EXPECT_TRUE(WaitUntil([&] { return one.AllOutAndUp(); }, kClusterWaitMs));
  EXPECT_TRUE(WaitUntil([&] { return two.Sees("1.2", "second") && two.Sees("1.1", "corrected"); },
                        kClusterWaitMs));

  cluster.Server(1).Kill();
  one.link.Put("1.3", "third");
  two.link.Put("2.1", "other");
  ASSERT_TRUE(WaitUntil(
      [&] {
        one.Take();
        return one.last.state == LinkState::ClusterWaits;
      },
      kClusterWaitMs));
  one.Take();
  EXPECT_EQ(one.last.waiting, 1u);

  ASSERT_TRUE(cluster.Server(0).Start());
  EXPECT_TRUE(WaitUntil([&] { return one.AllOutAndUp() && two.AllOutAndUp(); }, kClusterWaitMs));
  EXPECT_TRUE(WaitUntil([&] { return two.Sees("1.3", "third") && one.Sees("2.1", "other"); },
                        kClusterWaitMs));
  ASSERT_TRUE(cluster.Server(1).Start());
  // A station starting now, on the server that was away longest, finds every key.
  Station three(cluster.Server(1).Url(), "3", "three");
  three.link.Join(kBucket);
  EXPECT_TRUE(WaitUntil(
      [&] {
        return three.Sees("1.1", "corrected") && three.Sees("1.2", "second") &&
               three.Sees("1.3", "third") && three.Sees("2.1", "other");
      },
      kClusterWaitMs));
}

}  // namespace
}  // namespace kal::platform
