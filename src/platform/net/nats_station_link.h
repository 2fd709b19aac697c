#pragma once
// The link to the other stations through a NATS server with JetStream, or a cluster of them:
// the bucket is a JetStream key-value store, kept by three servers of a cluster. A thread of the
// link's own owns the connection, which nats.c opens again by itself whenever it is lost; after
// every new connection the bucket is opened (created when the server lost it), watched afresh, and
// the station's own keys the bucket does not hold are put again.
#include <memory>
#include <string>
#include <thread>

#include "platform/net/station_link.h"

namespace kal::platform {

// How the link logs in to the server and checks it: a NATS credentials file, or a user and
// its password, and a CA certificate that turns TLS on (all empty: none of it).
struct NatsAccess {
  std::string credsFile;
  std::string user, password;
  std::string caFile;
};

// What is wrong with the access as nats.c would take it (a CA file it cannot load), to
// follow the option's name; empty when nothing is.
std::string NatsAccessProblem(const NatsAccess& access);

class NatsStationLink final : public StationLink {
 public:
  // url: nats://host:port, or the servers of one cluster comma-separated (the connection moves
  // between them); station: this station's ID, answered to programs that ask whether
  // it runs, with `self` ("host, pid N") as the answer; access: how it logs in.
  NatsStationLink(std::string url, std::string station, std::string self, NatsAccess access = {});
  ~NatsStationLink() override;
  NatsStationLink(const NatsStationLink&) = delete;
  NatsStationLink& operator=(const NatsStationLink&) = delete;

  void Join(const std::string& bucket) override;
  void Put(const std::string& key, std::string value) override;
  void Keep(const std::string& key, std::string value) override;
  void CheckValuesWith(
      std::function<bool(const std::string& key, const std::string& value)> sound) override;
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
