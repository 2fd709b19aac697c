#pragma once
// A link for tests: an in-memory server shared by the links of several stations, which a test
// takes down, brings back, or starts afresh without its store. A link exchanges with the
// server only when TakeNews is called, so a test decides exactly when news arrives.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/net/station_link.h"

namespace kal::platform {

class FakeStationServer {
 public:
  void SetUp(bool up);
  // The server comes back without its store: every bucket is gone.
  void Wipe();
  // What a bucket holds now.
  std::map<std::string, std::string> Bucket(const std::string& name) const;
  void PutDirect(const std::string& bucket, const std::string& key, const std::string& value);
  // A message as another station's program would send it to the bucket's stations.
  void SendDirect(const std::string& bucket, const LinkMessage& message);
  // The messages sent to a bucket's stations, in order.
  std::vector<LinkMessage> Sent(const std::string& bucket) const;

 private:
  friend class FakeStationLink;
  struct Held {
    std::string value;
    uint64_t revision = 0;
  };
  mutable std::mutex mutex_;
  bool up_ = true;
  uint64_t store_ = 1;  // changes when the store is lost
  uint64_t revision_ = 0;
  std::map<std::string, std::map<std::string, Held>> buckets_;
  std::map<std::pair<std::string, std::string>, std::string> running_;  // (bucket, station) -> self
  struct Sending {
    std::string bucket;
    LinkMessage message;
  };
  std::vector<Sending> messages_;  // everything sent, heard by the links made before it
};

class FakeStationLink final : public StationLink {
 public:
  FakeStationLink(FakeStationServer& server, std::string station, std::string self);
  ~FakeStationLink() override;

  void Join(const std::string& bucket) override;
  void Put(const std::string& key, std::string value) override;
  // Written while the bucket lacks the key, at the next exchange with the server up.
  void Keep(const std::string& key, std::string value) override;
  // Messages go out at the next exchange with the server up; a link hears those sent after
  // it was made (as a program hears what is sent while it runs).
  void Send(LinkTopic topic, std::string text) override;
  LinkNews TakeNews() override;
  std::vector<std::string> BucketsHolding(const std::string& prefix, const std::string& key,
                                          int timeoutMs) override;
  bool WaitCaughtUp(int timeoutMs) override;
  bool WaitAllOut(int timeoutMs) override;

 private:
  void Exchange();  // server's mutex held

  FakeStationServer& server_;
  const std::string station_, self_;
  std::string bucket_;
  std::map<std::string, std::string> wanted_;
  std::map<std::string, std::string> kept_;
  std::set<std::string> unsent_;
  uint64_t store_ = 0;  // the server store the link last read
  uint64_t seen_ = 0;   // the last revision delivered
  bool caughtUp_ = false;
  bool everUp_ = false;
  std::string sameStation_;
  std::vector<LinkEntry> entries_;
  std::vector<LinkMessage> outgoing_;
  std::size_t heardUpTo_ = 0;  // messages_ already looked at
  std::vector<LinkMessage> heard_;
};

}  // namespace kal::platform
