#pragma once
// The link to the other stations through a NATS server with JetStream, or a cluster of them:
// the bucket is a JetStream key-value store, kept by three servers of a cluster. A thread of the
// link's own owns the connection, which nats.c opens again by itself whenever it is lost; after
// every new connection the bucket is opened (created when the server lost it), watched afresh, and
// the station's own keys the bucket does not hold are put again.
#include <memory>
#include <string>
#include <thread>

#include "platform/station_link.h"

namespace kal::platform {

class NatsStationLink final : public StationLink {
 public:
  // url: nats://host:port, or the servers of one cluster comma-separated (the connection moves
  // between them); station: this station's ID, answered to programs that ask whether
  // it runs, with `self` ("host, pid N") as the answer.
  NatsStationLink(std::string url, std::string station, std::string self);
  ~NatsStationLink() override;
  NatsStationLink(const NatsStationLink&) = delete;
  NatsStationLink& operator=(const NatsStationLink&) = delete;

  void Join(const std::string& bucket) override;
  void Put(const std::string& key, std::string value) override;
  void Send(LinkTopic topic, std::string text) override;
  LinkNews TakeNews() override;
  std::vector<std::string> BucketsHolding(const std::string& prefix, const std::string& key,
                                          int timeoutMs) override;
  bool WaitCaughtUp(int timeoutMs) override;
  bool WaitAllOut(int timeoutMs) override;
  bool TellChanges(std::function<void()> changed) override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

// "host, pid N" for this process.
std::string ThisProgramText();

}  // namespace kal::platform
