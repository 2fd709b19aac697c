/*
 * Keeps a NATS subscription open for one subject tree and hands messages, connection changes and
 * drop counts to the caller's callbacks. The constructor prepares the options and starts a worker,
 * which connects, subscribes, then sleeps until a replay is due or the feed stops. A connection
 * coming up marks a replay due, and the worker then fetches the kept messages through a temporary
 * JetStream subscription. The library's callbacks get a raw pointer to the shared state, so the
 * destructor joins the worker, then ends the subscription and the connection before it frees the
 * handles.
 */
#include "platform/net/nats_results_feed.h"

#include <nats/nats.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/net/nats_access.h"

namespace kal::platform {
namespace {

// A server that refused the login is asked again this often (the sponsor may mend it).
constexpr int kRefusedRetryMs = 5000;
// The stream's kept messages come at once; one missing this long ends the replay.
constexpr int kReplayWaitMs = 2000;
// How many messages, and bytes, may wait for the board before the subscription drops them.
constexpr int kPendingMessages = 100'000;
// Whichever limit is reached first counts: 64 MiB over 100,000 messages is about 671 bytes each,
// so larger messages on average meet the byte limit first.
constexpr int kPendingBytes = 64 * 1024 * 1024;
// Applies to each of the destructor's two waits separately, so together they may take 10 seconds.
constexpr int kCloseWaitMs = 5000;

}  // namespace

struct NatsResultsFeed::Shared {
  std::string url, subject;
  NatsAccess access;
  ResultsFeedEvents events;
  std::mutex mutex;
  std::condition_variable changed;
  // Guarded by `mutex`. Only `replayDue` is ever cleared again; the other flags stay set, so a
  // wait that begins after the event still sees it.
  bool stop = false, replayDue = false, subscriptionDone = false, closed = false;
  natsOptions* options = nullptr;
  // The worker sets this and `subscription` without the lock; the destructor reads them only after
  // joining it.
  natsConnection* connection = nullptr;
  natsSubscription* subscription = nullptr;
  std::thread worker;
};

namespace {

using Shared = NatsResultsFeed::Shared;

// The flag is set under the mutex so that a waiter cannot miss it between testing its condition
// and going to sleep.
void Signal(Shared& shared, bool Shared::*flag) {
  {
    std::lock_guard lock(shared.mutex);
    shared.*flag = true;
  }
  shared.changed.notify_all();
}

// Takes ownership of `message`. The library calls this for live messages and Replay calls it on
// the worker, so the message event can run on two threads at once.
void OnMessage(natsConnection*, natsSubscription*, natsMsg* message, void* closure) {
  auto& shared = *static_cast<Shared*>(closure);
  shared.events.message(natsMsg_GetSubject(message),
                        std::string_view(natsMsg_GetData(message),
                                         static_cast<std::size_t>(natsMsg_GetDataLength(message))));
  natsMsg_Destroy(message);
}

void OnConnected(natsConnection*, void* closure) {
  auto& shared = *static_cast<Shared*>(closure);
  shared.events.connection(true, {});
  Signal(shared, &Shared::replayDue);
}

void OnDisconnected(natsConnection*, void* closure) {
  static_cast<Shared*>(closure)->events.connection(false, {});
}

void OnClosed(natsConnection*, void* closure) {
  Signal(*static_cast<Shared*>(closure), &Shared::closed);
}

void OnSubscriptionDone(void* closure) {
  Signal(*static_cast<Shared*>(closure), &Shared::subscriptionDone);
}

// Reports only a subscription that fell behind. The number is the subscription's running total,
// not the drops since the last report.
void OnError(natsConnection*, natsSubscription* subscription, natsStatus status, void* closure) {
  if (status != NATS_SLOW_CONSUMER || subscription == nullptr) return;
  int64_t dropped = 0;
  natsSubscription_GetDropped(subscription, &dropped);
  static_cast<Shared*>(closure)->events.dropped(static_cast<int>(dropped));
}

// The latest message of each subject that a stream on the server kept, if one keeps them.
void Replay(Shared& shared) {
  jsCtx* js = nullptr;
  // Without JetStream, or without a stream for the subject, the replay ends quietly and the live
  // subscription carries on.
  if (natsConnection_JetStream(&js, shared.connection, nullptr) != NATS_OK) return;
  jsSubOptions options;
  jsSubOptions_Init(&options);
  options.Config.DeliverPolicy = js_DeliverLastPerSubject;
  // OnMessage acknowledges nothing, so the consumer must not expect it.
  options.Config.AckPolicy = js_AckNone;
  natsSubscription* replay = nullptr;
  const std::string all = shared.subject + ".>";
  if (js_SubscribeSync(&replay, js, all.c_str(), nullptr, &options, nullptr) == NATS_OK) {
    jsConsumerInfo* info = nullptr;
    // The server pushes at once: what it has already sent counts as much as what it has not.
    bool more = natsSubscription_GetConsumerInfo(&info, replay, nullptr, nullptr) == NATS_OK &&
                (info->NumPending > 0 || info->Delivered.Consumer > 0);
    jsConsumerInfo_Destroy(info);
    while (more) {
      natsMsg* message = nullptr;
      if (natsSubscription_NextMsg(&message, replay, kReplayWaitMs) != NATS_OK) break;
      jsMsgMetaData* meta = nullptr;
      // The count left after this message ends the loop without a last timeout: with three
      // subjects kept it reads 2, 1, 0. It is read before OnMessage destroys the message.
      more = natsMsg_GetMetaData(&meta, message) == NATS_OK && meta->NumPending > 0;
      jsMsgMetaData_Destroy(meta);
      OnMessage(shared.connection, replay, message, &shared);
      std::lock_guard lock(shared.mutex);
      more = more && !shared.stop;
    }
    natsSubscription_Unsubscribe(replay);
    natsSubscription_Destroy(replay);
  }
  jsCtx_Destroy(js);
}

// True means there is a connection to subscribe on, though it may still be coming up; false means
// the feed was stopped while waiting to retry.
bool Connect(Shared& shared) {
  for (;;) {
    const natsStatus status = ConnectLoggingIn(&shared.connection, shared.options, shared.access);
    if (status == NATS_OK) {
      // The connection is already up here, so the worker itself reports it and makes the first
      // replay due.
      OnConnected(shared.connection, &shared);
      return true;
    }
    // The library goes on trying in the background and calls OnConnected once it succeeds.
    if (status == NATS_NOT_YET_CONNECTED) return true;
    shared.connection = nullptr;
    std::string refusal = ConnectRefusal(status, shared.access, "results", "--results-ca");
    shared.events.connection(false, refusal);
    std::unique_lock lock(shared.mutex);
    if (shared.changed.wait_for(lock, std::chrono::milliseconds(kRefusedRetryMs),
                                [&] { return shared.stop; }))
      return false;
  }
}

void Run(Shared& shared) {
  if (!Connect(shared)) return;
  const std::string all = shared.subject + ".>";
  // Subscribing before the first replay leaves no gap between kept and live messages; one
  // published in between may arrive twice.
  if (natsConnection_Subscribe(&shared.subscription, shared.connection, all.c_str(), OnMessage,
                               &shared) == NATS_OK) {
    natsSubscription_SetPendingLimits(shared.subscription, kPendingMessages, kPendingBytes);
    natsSubscription_SetOnCompleteCB(shared.subscription, OnSubscriptionDone, &shared);
  }
  for (;;) {
    {
      std::unique_lock lock(shared.mutex);
      shared.changed.wait(lock, [&] { return shared.stop || shared.replayDue; });
      if (shared.stop) return;
      // Cleared before the replay, so a reconnection during it asks for another; several
      // reconnections meanwhile become one.
      shared.replayDue = false;
    }
    Replay(shared);
  }
}

}  // namespace

NatsResultsFeed::NatsResultsFeed(std::string url, std::string subject, NatsAccess access,
                                 ResultsFeedEvents events)
    : shared_(std::make_shared<Shared>()) {
  Shared& shared = *shared_;
  shared.url = std::move(url);
  shared.subject = std::move(subject);
  shared.access = std::move(access);
  shared.events = std::move(events);
  if (natsOptions_Create(&shared.options) != NATS_OK) {
    // With no options the worker is never started, and the destructor finds nothing to join or
    // wait for.
    shared.options = nullptr;
    shared.events.connection(false, "no memory for the connection");
    return;
  }
  natsOptions_SetURL(shared.options, shared.url.c_str());
  natsOptions_SetTimeout(shared.options, kNatsConnectTimeoutMs);
  ApplyKeptConnection(shared.options);
  if (!ApplyAccess(shared.options, shared.url, shared.access)) {
    shared.events.connection(false, nats_GetLastError(nullptr));
  }
  natsOptions_SetRetryOnFailedConnect(shared.options, true, OnConnected, &shared);
  natsOptions_SetDisconnectedCB(shared.options, OnDisconnected, &shared);
  natsOptions_SetReconnectedCB(shared.options, OnConnected, &shared);
  natsOptions_SetClosedCB(shared.options, OnClosed, &shared);
  natsOptions_SetErrorHandler(shared.options, OnError, &shared);
  // Started last, since the worker reads the options and the shared fields at once.
  shared.worker = std::thread(Run, std::ref(shared));
}

NatsResultsFeed::~NatsResultsFeed() {
  Shared& shared = *shared_;
  Signal(shared, &Shared::stop);
  if (shared.worker.joinable()) shared.worker.join();
  // No callback may come once this returns: the subscription's last one and the connection's
  // close are waited for.
  std::unique_lock lock(shared.mutex);
  if (shared.subscription != nullptr) {
    // The completion callback takes this mutex in Signal, so it is released around the library
    // call; the same holds for the close below.
    lock.unlock();
    natsSubscription_Unsubscribe(shared.subscription);
    lock.lock();
    shared.changed.wait_for(lock, std::chrono::milliseconds(kCloseWaitMs),
                            [&] { return shared.subscriptionDone; });
  }
  if (shared.connection != nullptr) {
    lock.unlock();
    natsConnection_Close(shared.connection);
    lock.lock();
    shared.changed.wait_for(lock, std::chrono::milliseconds(kCloseWaitMs),
                            [&] { return shared.closed; });
  }
  lock.unlock();
  natsSubscription_Destroy(shared.subscription);
  natsConnection_Destroy(shared.connection);
  natsOptions_Destroy(shared.options);
}

}  // namespace kal::platform
