#include "platform/net/nats_results_link.h"

#include <nats/nats.h>

#include <chrono>
#include <cstdint>

#include "platform/common/mailbox.h"
#include "platform/net/nats_access.h"

namespace kal::platform {
namespace {

// How long the server has to confirm a publication before it is sent again.
constexpr int kFlushWaitMs = 2000;
// While the server is away the waiting score is tried again this often.
constexpr int kRetryWaitMs = 250;

}  // namespace

struct NatsResultsLink::Shared {
  const std::string url;
  const NatsAccess access;
  Mailbox mail;  // guards what follows
  // Requests in: the latest score offered, and how many offers were made.
  std::string subject, text;
  uint64_t offered = 0;
  // Results out: the offer the server last confirmed.
  uint64_t sent = 0;

  Shared(std::string u, NatsAccess a) : url(std::move(u)), access(std::move(a)) {}
};

namespace {

using Shared = NatsResultsLink::Shared;

// Called by nats.c once the connection is up: its being given keeps the first connection
// from waiting for the server, which nats.c then goes on trying in the background.
void OnConnected(natsConnection*, void*) {}

natsConnection* Connect(const std::string& url, const NatsAccess& access, natsOptions*& options) {
  if (natsOptions_Create(&options) != NATS_OK) {
    options = nullptr;
    return nullptr;
  }
  natsOptions_SetURL(options, url.c_str());
  natsOptions_SetTimeout(options, kNatsConnectTimeoutMs);
  ApplyKeptConnection(options);
  if (!ApplyAccess(options, url, access)) return nullptr;
  natsOptions_SetRetryOnFailedConnect(options, true, OnConnected, nullptr);
  natsConnection* connection = nullptr;
  const natsStatus status = ConnectLoggingIn(&connection, options, access);
  if (status != NATS_OK && status != NATS_NOT_YET_CONNECTED) return nullptr;
  return connection;
}

struct OfferTaken {
  std::string subject, text;
  uint64_t number;
};

void RunResults(std::shared_ptr<Shared> shared) {
  natsOptions* options = nullptr;
  natsConnection* connection = Connect(shared->url, shared->access, options);
  Mailbox& mail = shared->mail;
  while (mail.Await([&] { return shared->sent != shared->offered; })) {
    const OfferTaken offer = mail.Take([&] {
      return OfferTaken{shared->subject, shared->text, shared->offered};
    });
    // A publication made while nats.c reconnects would sit in its buffer unconfirmed: the
    // score waits here instead and goes out once the server answers.
    const bool out = connection != nullptr &&
                     natsConnection_Status(connection) == NATS_CONN_STATUS_CONNECTED &&
                     natsConnection_Publish(connection, offer.subject.c_str(), offer.text.data(),
                                            static_cast<int>(offer.text.size())) == NATS_OK &&
                     natsConnection_FlushTimeout(connection, kFlushWaitMs) == NATS_OK;
    if (out) {
      mail.Tell([&] {
        shared->sent = offer.number;
        return false;  // the main thread looks for it at the end of the run only
      });
    } else {
      // Only a stop ends this rest early: a newer offer waits for the server as well.
      mail.Await([] { return false; },
                 Mailbox::Clock::now() + std::chrono::milliseconds(kRetryWaitMs));
    }
  }
  if (connection != nullptr) {
    natsConnection_Close(connection);
    natsConnection_Destroy(connection);
  }
  if (options != nullptr) natsOptions_Destroy(options);
  mail.Finish();
}

}  // namespace

NatsResultsLink::NatsResultsLink(std::string url, NatsAccess access)
    : shared_(std::make_shared<Shared>(std::move(url), std::move(access))) {
  thread_ = std::thread(RunResults, shared_);
}

NatsResultsLink::~NatsResultsLink() {
  shared_->mail.Stop();
  // A thread held up in the client (a flush to a server that stopped answering) keeps the
  // shared state alive by itself and ends with the process.
  if (shared_->mail.WaitFinished(std::chrono::milliseconds(kResultsStopWaitMs))) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

void NatsResultsLink::Offer(const std::string& subject, std::string text) {
  Shared& s = *shared_;
  s.mail.Ask([&] {
    s.subject = subject;
    s.text = std::move(text);
    ++s.offered;
  });
}

bool NatsResultsLink::WaitAllOut(int timeoutMs) {
  Shared& s = *shared_;
  return s.mail.WaitFor([&] { return s.sent == s.offered; }, std::chrono::milliseconds(timeoutMs));
}

}  // namespace kal::platform
