#include "platform/nats_results_link.h"

#include <nats/nats.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/nats_access.h"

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
  std::mutex mutex;
  std::condition_variable changed;
  bool stop = false;
  std::string subject, text;  // the latest score offered
  uint64_t offered = 0;       // counts the offers
  uint64_t sent = 0;          // the offer the server last confirmed
  bool finished = false;      // the thread has closed the connection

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

void RunResults(std::shared_ptr<Shared> shared) {
  natsOptions* options = nullptr;
  natsConnection* connection = Connect(shared->url, shared->access, options);
  for (;;) {
    std::string subject, text;
    uint64_t offer = 0;
    {
      std::unique_lock lock(shared->mutex);
      shared->changed.wait(lock, [&] { return shared->stop || shared->sent != shared->offered; });
      if (shared->stop) break;
      subject = shared->subject;
      text = shared->text;
      offer = shared->offered;
    }
    // A publication made while nats.c reconnects would sit in its buffer unconfirmed: the
    // score waits here instead and goes out once the server answers.
    const bool out = connection != nullptr &&
                     natsConnection_Status(connection) == NATS_CONN_STATUS_CONNECTED &&
                     natsConnection_Publish(connection, subject.c_str(), text.data(),
                                            static_cast<int>(text.size())) == NATS_OK &&
                     natsConnection_FlushTimeout(connection, kFlushWaitMs) == NATS_OK;
    std::unique_lock lock(shared->mutex);
    if (out) {
      shared->sent = offer;
      shared->changed.notify_all();
    } else {
      shared->changed.wait_for(lock, std::chrono::milliseconds(kRetryWaitMs),
                               [&] { return shared->stop; });
    }
  }
  if (connection != nullptr) {
    natsConnection_Close(connection);
    natsConnection_Destroy(connection);
  }
  if (options != nullptr) natsOptions_Destroy(options);
  std::lock_guard lock(shared->mutex);
  shared->finished = true;
  shared->changed.notify_all();
}

}  // namespace

NatsResultsLink::NatsResultsLink(std::string url, NatsAccess access)
    : shared_(std::make_shared<Shared>(std::move(url), std::move(access))) {
  thread_ = std::thread(RunResults, shared_);
}

NatsResultsLink::~NatsResultsLink() {
  std::unique_lock lock(shared_->mutex);
  shared_->stop = true;
  shared_->changed.notify_all();
  const bool finished = shared_->changed.wait_for(
      lock, std::chrono::milliseconds(kResultsStopWaitMs), [&] { return shared_->finished; });
  lock.unlock();
  // A thread held up in the client (a flush to a server that stopped answering) keeps the
  // shared state alive by itself and ends with the process.
  if (finished) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

void NatsResultsLink::Offer(const std::string& subject, std::string text) {
  std::lock_guard lock(shared_->mutex);
  shared_->subject = subject;
  shared_->text = std::move(text);
  ++shared_->offered;
  shared_->changed.notify_all();
}

bool NatsResultsLink::WaitAllOut(int timeoutMs) {
  std::unique_lock lock(shared_->mutex);
  return shared_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return shared_->sent == shared_->offered; });
}

}  // namespace kal::platform
