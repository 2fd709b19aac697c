#pragma once
// The sponsor's side of the published scores: a subscription to SUBJECT.> on the results
// server, kept for the whole run (nats.c reconnects by itself), and at every connection the
// latest message of each subject a JetStream stream on the server kept, so that what was
// published while this program was away is there too. The events come on threads of the
// feed's own; they must return quickly.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/nats_station_link.h"

namespace kal::platform {

struct ResultsFeedEvents {
  // A message on a subject under SUBJECT (the whole subject); `data` is only valid during the call.
  std::function<void(std::string_view subject, std::string_view data)> message;
  // The server answers (true) or has gone away (false); `problem` says why it refused us.
  std::function<void(bool connected, const std::string& problem)> connection;
  // Messages the subscription had to drop because they came faster than they were taken.
  std::function<void(int dropped)> dropped;
};

class NatsResultsFeed {
 public:
  // url: nats://host:port; subject: the sponsor's, without the ".>".
  NatsResultsFeed(std::string url, std::string subject, NatsAccess access,
                  ResultsFeedEvents events);
  ~NatsResultsFeed();
  NatsResultsFeed(const NatsResultsFeed&) = delete;
  NatsResultsFeed& operator=(const NatsResultsFeed&) = delete;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace kal::platform
