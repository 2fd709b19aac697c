#pragma once
// The claimed score published to a sponsor's NATS server (plain NATS, no JetStream), on a
// connection and a thread of its own: nats.c opens the connection again by itself whenever
// it is lost, and the latest score waiting goes out once the server answers.
#include <memory>
#include <string>
#include <thread>

#include "platform/net/nats_station_link.h"
#include "platform/net/results_link.h"

namespace kal::platform {

class NatsResultsLink final : public ResultsLink {
 public:
  // url: nats://host:port of the sponsor's server; access: how the entrant logs in to it.
  explicit NatsResultsLink(std::string url, NatsAccess access = {});
  ~NatsResultsLink() override;
  NatsResultsLink(const NatsResultsLink&) = delete;
  NatsResultsLink& operator=(const NatsResultsLink&) = delete;

  void Offer(const std::string& subject, std::string text) override;
  bool WaitAllOut(int timeoutMs) override;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace kal::platform
