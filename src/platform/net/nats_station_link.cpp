#include "platform/net/nats_station_link.h"

#include <nats/nats.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/common/mailbox.h"
#include "platform/net/nats_access.h"

namespace kal::platform {
namespace {

constexpr int kRequestWaitMs = 2000;
// A watcher waits this long for an entry before it looks again whether it was stopped (the
// connection's close ends its wait sooner).
constexpr int64_t kWatchBlockMs = 30'000;
// While the server is away the link looks this often whether the connection is back.
constexpr int kIdleWaitMs = 250;
// The bucket's stream is looked at this often: a purge leaves nothing to watch.
constexpr int kBucketCheckMs = 10'000;
// A watcher's replay of the bucket that has not ended after this long is begun again.
constexpr int kReplayWaitMs = 5000;
// A write the watcher has not shown after this long means the watcher went quiet.
constexpr int kEchoWaitMs = 3000;
constexpr int kAskWaitMs = 300;
// A bucket on a cluster of three or more servers is kept by three of them: any one may stop.
constexpr int64_t kClusterReplicas = 3;
constexpr int kPutsPerRound = 100;
// Talk lines kept while the server is away; the oldest go first beyond this.
constexpr std::size_t kMaxTalkWaiting = 32;
// A server that turned the station away is asked again this often; a put it refused (which
// costs a whole request wait) less often.
constexpr int kRefusedRetryMs = 5000;
constexpr int kRefusedPutRetryMs = 30000;

using Clock = std::chrono::steady_clock;

std::string PresenceSubject(const std::string& bucket, const std::string& station) {
  return "kalderon." + bucket + ".station." + station;
}

std::string TopicWord(LinkTopic topic) {
  return topic == LinkTopic::Status ? "status" : "talk";
}

// Where a station sends its messages of a topic; "*" for every station's.
std::string MessageSubject(const std::string& bucket, LinkTopic topic, const std::string& station) {
  return "kalderon." + bucket + "." + TopicWord(topic) + "." + station;
}

// Connection options shared by the link and the start-up queries; `urls` are one server's
// or several, comma-separated.
natsOptions* MakeOptions(const std::string& urls, bool retry, const NatsAccess& access) {
  natsOptions* options = nullptr;
  if (natsOptions_Create(&options) != NATS_OK) return nullptr;
  std::vector<std::string> servers;
  for (std::size_t at = 0; at <= urls.size();) {
    const std::size_t comma = std::min(urls.find(',', at), urls.size());
    servers.push_back(urls.substr(at, comma - at));
    at = comma + 1;
  }
  std::vector<const char*> list;
  for (const std::string& server : servers) list.push_back(server.c_str());
  natsOptions_SetServers(options, list.data(), static_cast<int>(list.size()));
  natsOptions_SetTimeout(options, kNatsConnectTimeoutMs);
  if (!ApplyAccess(options, urls, access)) {
    natsOptions_Destroy(options);
    return nullptr;
  }
  if (retry) ApplyKeptConnection(options);
  return options;
}

jsCtx* MakeJetStream(natsConnection* connection) {
  jsOptions options;
  jsOptions_Init(&options);
  options.Wait = kRequestWaitMs;
  jsCtx* js = nullptr;
  if (natsConnection_JetStream(&js, connection, &options) != NATS_OK) return nullptr;
  return js;
}

}  // namespace

struct NatsStationLink::Shared {
  const std::string url, station, self;
  const NatsAccess access;
  Mailbox mail;                               // guards what follows but `connections`
  std::string bucket;                         // empty until Join
  std::map<std::string, std::string> wanted;  // own keys and their values
  std::map<std::string, std::string> held;    // what the bucket is known to hold for them
  std::set<std::string> unsent;               // own keys whose value the bucket lacks
  // The revision of every key the bucket holds, and of each own key as this program last
  // wrote it: an own key the bucket holds at another revision was written by someone else.
  std::map<std::string, uint64_t> present;
  std::map<std::string, uint64_t> written;
  std::map<std::string, uint64_t> goneAt;   // the revision of each key's delete mark
  std::set<std::string> fenced;             // own keys another program took over
  std::map<std::string, std::string> kept;  // others' keys, put back while the bucket lacks them
  std::set<std::string> keepMissing;
  // Tells a sound value from junk (none: every value is sound).
  std::function<bool(const std::string&, const std::string&)> sound;
  std::optional<std::string> statusOut;  // the status to send, the newest only
  std::deque<std::string> talkOut;       // talk lines to send, in order
  // Own keys the server refused to take (they share one prefix, so one refusal stands for
  // all), tried again once kRefusedPutRetryMs have passed since the last refusal.
  std::set<std::string> refused;
  Clock::time_point refusedAt;
  std::set<std::string> deniedSubjects;  // publications the server reported as not permitted
  std::string connectRefusal, bucketRefusal, writeRefusal;
  LinkNews news;
  bool told = false;  // the program has news, told as the mailbox call that found it ends
  bool caughtUp = false;
  // The watcher of the bucket now open: its replay is complete, or it failed. A watcher
  // thread whose epoch is no longer the current one has been stopped and touches nothing.
  uint64_t watchEpoch = 0;
  bool replayed = false, watchFailed = false;
  // A write of this program's that the watcher has not shown yet: its revision and when it
  // was made. A watcher that does not show it in time has gone quiet and is made again.
  uint64_t echoRevision = 0;
  Clock::time_point echoSince;
  uint64_t lastRevisionSeen = 0;            // the newest entry the watcher showed
  std::set<std::thread::id> watchersEnded;  // watcher threads that returned, to be joined
  // Counted on nats.c's threads: every new connection starts the bucket afresh.
  std::atomic<uint64_t> connections{0};

  Shared(std::string u, std::string s, std::string me, NatsAccess a)
      : url(std::move(u)), station(std::move(s)), self(std::move(me)), access(std::move(a)) {}

  std::string Refusal() const {
    if (!connectRefusal.empty()) return connectRefusal;
    return bucketRefusal.empty() ? writeRefusal : bucketRefusal;
  }
  std::size_t Waiting() const { return unsent.size() + refused.size(); }
  bool Busy() const {
    return !unsent.empty() || !keepMissing.empty() || statusOut || !talkOut.empty();
  }

  // In a mailbox call, after news changed: the program is told as the call ends.
  void Told() { told = true; }
  // Ends a mailbox call: whether the program has news.
  bool News() { return std::exchange(told, false); }

  // An own key written by someone else after this program wrote it: left to the other.
  void Fence(const std::string& key) {
    if (!fenced.insert(key).second) return;
    unsent.erase(key);
    refused.erase(key);
    news.fenced.assign(fenced.begin(), fenced.end());
  }

  void NotePut(const std::string& key, const std::string& value, uint64_t revision) {
    if (echoRevision != 0 && revision >= echoRevision) echoRevision = 0;
    lastRevisionSeen = std::max(lastRevisionSeen, revision);
    present[key] = revision;
    goneAt.erase(key);
    keepMissing.erase(key);
    news.entries.push_back({key, value, false});
    auto own = wanted.find(key);
    if (own == wanted.end()) return;
    auto mine = written.find(key);
    if (mine != written.end() && mine->second != revision && own->second != value) {
      if (!sound || sound(key, value)) {
        Fence(key);
        return;
      }
      written[key] = revision;  // junk over an own key: written over
    }
    held[key] = value;
    if (own->second == value) {
      written[key] = revision;
      unsent.erase(key);
      refused.erase(key);
    } else if (!fenced.contains(key)) {
      unsent.insert(key);  // the bucket holds an older value of ours: put the newer one
    }
  }

  void NoteGone(const std::string& key, uint64_t revision) {
    present.erase(key);
    goneAt[key] = revision;
    lastRevisionSeen = std::max(lastRevisionSeen, revision);
    written.erase(key);
    news.entries.push_back({key, "", true});
    // An own key the bucket lost goes back, a key another program took over too: into a
    // bucket that lacks it, never over what another put.
    if (wanted.contains(key)) {
      held.erase(key);
      unsent.insert(key);
    }
    if (kept.contains(key)) keepMissing.insert(key);
  }

  // Once the bucket was seen whole: the others' keys it lacks are put back.
  void NoteReplayed() {
    replayed = true;
    caughtUp = true;
    news.caughtUp = true;
    for (const auto& [key, value] : kept) {
      if (!present.contains(key)) keepMissing.insert(key);
    }
    for (const auto& [key, value] : wanted) {
      if (!present.contains(key)) unsent.insert(key);
    }
  }
};

namespace {

using Shared = NatsStationLink::Shared;

// nats.c tells of a connection's events on a thread of its own, which may run after the
// link is gone: its callbacks get a link's number and find the link here, or nothing once the
// link has ended. Never destroyed, as such a callback may still come while the program exits.
struct LinkRegistry {
  std::mutex mutex;
  std::map<uintptr_t, std::weak_ptr<Shared>> links;
  uintptr_t lastNumber = 0;
};

LinkRegistry& Registry() {
  static LinkRegistry* registry = new LinkRegistry;
  return *registry;
}

void* RegisterLink(const std::shared_ptr<Shared>& shared) {
  LinkRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  r.links[++r.lastNumber] = shared;
  return reinterpret_cast<void*>(r.lastNumber);
}

void UnregisterLink(void* number) {
  LinkRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  r.links.erase(reinterpret_cast<uintptr_t>(number));
}

std::shared_ptr<Shared> FindLink(void* number) {
  LinkRegistry& r = Registry();
  std::lock_guard lock(r.mutex);
  auto found = r.links.find(reinterpret_cast<uintptr_t>(number));
  return found == r.links.end() ? nullptr : found->second.lock();
}

// A connection made again, or lost: the link thread looks at once.
void OnConnectionChanged(natsConnection*, void* number) {
  const std::shared_ptr<Shared> shared = FindLink(number);
  if (shared == nullptr) return;
  shared->mail.Feed([&] {
    shared->connections.fetch_add(1);
    return false;
  });
}

// Keeps the subject of a publication the server did not permit.
void OnError(natsConnection* connection, natsSubscription*, natsStatus status, void* closure) {
  if (status != NATS_NOT_PERMITTED) return;
  const char* text = nullptr;
  natsConnection_GetLastError(connection, &text);
  const std::string subject = DeniedSubject(text == nullptr ? "" : text);
  const std::shared_ptr<Shared> shared = FindLink(closure);
  if (subject.empty() || shared == nullptr) return;
  shared->mail.Feed([&] {
    shared->deniedSubjects.insert(subject);
    return false;
  });
}

// Connects at once when a server answers; while none does, nats.c goes on trying in the
// background. A server that turns the station away leaves no connection and says why in
// `refusal`.
natsConnection* Connect(Shared& shared, void* number, natsOptions* options, std::string& refusal) {
  natsConnection* connection = nullptr;
  natsOptions_SetRetryOnFailedConnect(options, false, nullptr, nullptr);
  natsStatus status = ConnectLoggingIn(&connection, options, shared.access);
  refusal = ConnectRefusal(status, shared.access);
  if (status == NATS_OK) shared.connections.fetch_add(1);
  if (status == NATS_OK || !refusal.empty()) return status == NATS_OK ? connection : nullptr;
  natsOptions_SetRetryOnFailedConnect(options, true, OnConnectionChanged, number);
  status = natsConnection_Connect(&connection, options);
  if (status == NATS_OK) shared.connections.fetch_add(1);
  if (status != NATS_OK && status != NATS_NOT_YET_CONNECTED) return nullptr;
  return connection;
}

// Answers a program that asks whether this station's ID runs.
void OnAsked(natsConnection* connection, natsSubscription*, natsMsg* message, void* closure) {
  const char* reply = natsMsg_GetReply(message);
  if (reply != nullptr) {
    natsConnection_PublishString(connection, reply, static_cast<Shared*>(closure)->self.c_str());
  }
  natsMsg_Destroy(message);
}

// A status or talk line from a station of the bucket (the station's own status is not news).
void OnHeard(natsConnection*, natsSubscription*, natsMsg* message, void* closure) {
  auto& shared = *static_cast<Shared*>(closure);
  const std::string subject = natsMsg_GetSubject(message);
  const std::size_t last = subject.rfind('.');
  const std::size_t before = last == std::string::npos ? last : subject.rfind('.', last - 1);
  if (before != std::string::npos) {
    LinkMessage heard;
    heard.station = subject.substr(last + 1);
    heard.topic = subject.compare(before + 1, last - before - 1, "status") == 0 ? LinkTopic::Status
                                                                                : LinkTopic::Talk;
    heard.text.assign(natsMsg_GetData(message),
                      static_cast<std::size_t>(natsMsg_GetDataLength(message)));
    shared.mail.Tell([&] {
      if (heard.topic == LinkTopic::Status && heard.station == shared.station) return false;
      shared.news.heard.push_back(std::move(heard));
      return true;
    });
  }
  natsMsg_Destroy(message);
}

struct StreamFacts {
  int64_t created = 0;  // when it was made (0: it is not there or the server does not answer)
  int64_t replicas = 0;
  uint64_t lastSeq = 0;  // the newest entry's sequence, shown or gone
};

StreamFacts BucketStream(jsCtx* js, const std::string& bucket) {
  jsStreamInfo* info = nullptr;
  if (js_GetStreamInfo(&info, js, ("KV_" + bucket).c_str(), nullptr, nullptr) != NATS_OK) return {};
  const StreamFacts facts{info->Created, info->Config != nullptr ? info->Config->Replicas : 0,
                          info->State.LastSeq};
  jsStreamInfo_Destroy(info);
  return facts;
}

// How many servers are to keep a bucket made now: three on a cluster the connection knows three
// or more servers of (those given and those the servers told of), one on a single server.
int64_t ReplicasWanted(natsConnection* connection) {
  char** servers = nullptr;
  int count = 0;
  if (natsConnection_GetServers(connection, &servers, &count) != NATS_OK) return 1;
  for (int i = 0; i < count; ++i) free(servers[i]);
  free(servers);
  return count >= kClusterReplicas ? kClusterReplicas : 1;
}

// Creates the bucket kept by `replicas` servers. Servers that are not one cluster (each its own
// store, a station's mistake) take only one: then the bucket is made on the one answering.
bool CreateBucket(jsCtx* js, const std::string& name, int64_t replicas, kvStore*& kv) {
  kvConfig config;
  kvConfig_Init(&config);
  config.Bucket = name.c_str();
  config.History = 1;
  config.StorageType = js_FileStorage;
  config.Replicas = replicas;
  if (js_CreateKeyValue(&kv, js, &config) == NATS_OK) return true;
  const char* error = nats_GetLastError(nullptr);
  if (replicas == 1 || error == nullptr ||
      std::string_view(error).find("non-clustered") == std::string_view::npos) {
    return false;
  }
  config.Replicas = 1;
  return js_CreateKeyValue(&kv, js, &config) == NATS_OK;
}

// Watches the bucket on a thread of its own, blocked until an entry comes: the link thread
// and the program learn of it at once, and nothing wakes while nothing happens. Ends when
// the watcher is stopped (its epoch passed) or fails.
void WatchBucket(Shared& shared, kvWatcher* watcher, uint64_t epoch) {
  Mailbox& mail = shared.mail;
  for (bool watching = true; watching;) {
    kvEntry* entry = nullptr;
    const natsStatus status = kvWatcher_Next(&entry, watcher, kWatchBlockMs);
    // A wait that ran out wakes nobody.
    if (status == NATS_TIMEOUT && mail.Look([&] { return shared.watchEpoch == epoch; })) continue;
    mail.Feed([&] {
      watching = shared.watchEpoch == epoch && status == NATS_OK;
      if (!watching) {
        if (entry != nullptr) kvEntry_Destroy(entry);
        if (shared.watchEpoch == epoch && status != NATS_TIMEOUT) shared.watchFailed = true;
        shared.watchersEnded.insert(std::this_thread::get_id());
        return false;
      }
      if (entry == nullptr) {
        shared.NoteReplayed();
        return true;
      }
      const kvOperation op = kvEntry_Operation(entry);
      if (op == kvOp_Put) {
        std::string value(static_cast<const char*>(kvEntry_Value(entry)),
                          static_cast<std::size_t>(kvEntry_ValueLen(entry)));
        shared.NotePut(kvEntry_Key(entry), value, kvEntry_Revision(entry));
      } else if (op == kvOp_Delete || op == kvOp_Purge) {
        shared.NoteGone(kvEntry_Key(entry), kvEntry_Revision(entry));
      }
      kvEntry_Destroy(entry);
      return true;
    });
  }
}

// Watchers no longer used and their threads: released once the connection is closed, which
// ends every wait of theirs.
struct Retired {
  std::vector<kvWatcher*> watchers;
  std::vector<std::thread> threads;
  // Joins the threads that have ended already, so that a link whose watcher is made again and
  // again on one connection does not gather them.
  void JoinEnded(Shared& shared) {
    shared.mail.Take([&] {
      std::erase_if(threads, [&](std::thread& thread) {
        if (!shared.watchersEnded.contains(thread.get_id())) return false;
        shared.watchersEnded.erase(thread.get_id());
        thread.join();
        return true;
      });
    });
  }
  void Release(Shared& shared) {
    for (std::thread& thread : threads) thread.join();
    threads.clear();
    shared.mail.Take([&] { shared.watchersEnded.clear(); });
    for (kvWatcher* watcher : watchers) kvWatcher_Destroy(watcher);
    watchers.clear();
  }
};

// The link thread's own objects for the bucket. A watcher is never destroyed while the
// connection is open: nats.c 3.4 resets a watcher's consumer on a thread of its own after a
// reconnection, and destroying the watcher meanwhile reads memory that thread freed. A
// watcher no longer used is stopped, its thread joined, and it is kept aside until the
// connection is closed.
struct Bucket {
  jsCtx* js = nullptr;
  kvStore* kv = nullptr;
  kvWatcher* watcher = nullptr;
  std::thread watching;
  natsSubscription* presence = nullptr;
  natsSubscription* statuses = nullptr;
  natsSubscription* talk = nullptr;
  int64_t created = 0;   // the stream's birth: another one means the server lost the bucket
  int64_t replicas = 0;  // how many servers keep it, once known
  Clock::time_point checkedAt, openedAt;
  bool behindAtLastLook = false;

  void Close(Shared& shared, Retired& retired) {
    shared.mail.Tell([&] {
      ++shared.watchEpoch;
      shared.replayed = false;
      shared.watchFailed = false;
      shared.echoRevision = 0;
      shared.lastRevisionSeen = 0;
      return false;
    });
    // The watcher's thread is not waited for here: it sees that its epoch passed when its wait
    // ends (an entry, or kWatchBlockMs), at the latest when the connection is closed. The
    // watcher is not stopped meanwhile: nats.c's stop of a watcher races with its own wait.
    retired.JoinEnded(shared);
    if (watcher != nullptr) retired.watchers.push_back(watcher);
    if (watching.joinable()) retired.threads.push_back(std::move(watching));
    if (kv != nullptr) kvStore_Destroy(kv);
    if (js != nullptr) jsCtx_Destroy(js);
    if (presence != nullptr) natsSubscription_Destroy(presence);
    if (statuses != nullptr) natsSubscription_Destroy(statuses);
    if (talk != nullptr) natsSubscription_Destroy(talk);
    const int64_t keptBy = replicas;
    js = nullptr;
    kv = nullptr;
    watcher = nullptr;
    presence = statuses = talk = nullptr;
    replicas = keptBy;  // a bucket made again is kept by as many servers as before
    behindAtLastLook = false;
  }
};

// Who else answers for the station ID: the first answer that is not this program's own.
std::string AskWhoRuns(natsConnection* connection, const std::string& subject,
                       const std::string& self) {
  char* inbox = nullptr;
  if (natsInbox_Create(reinterpret_cast<natsInbox**>(&inbox)) != NATS_OK) return {};
  natsSubscription* answers = nullptr;
  std::string other;
  if (natsConnection_SubscribeSync(&answers, connection, inbox) == NATS_OK &&
      natsConnection_PublishRequestString(connection, subject.c_str(), inbox, "") == NATS_OK) {
    natsMsg* message = nullptr;
    while (other.empty() && natsSubscription_NextMsg(&message, answers, kAskWaitMs) == NATS_OK) {
      std::string text(natsMsg_GetData(message),
                       static_cast<std::size_t>(natsMsg_GetDataLength(message)));
      if (text != self) other = text;
      natsMsg_Destroy(message);
    }
  }
  if (answers != nullptr) natsSubscription_Destroy(answers);
  natsInbox_Destroy(reinterpret_cast<natsInbox*>(inbox));
  return other;
}

// Opens the bucket on a fresh connection, creating it when the server has none, and watches
// all of it; false when the server does not answer yet.
bool OpenBucket(Shared& shared, natsConnection* connection, const std::string& name, Bucket& b) {
  b.js = MakeJetStream(connection);
  if (b.js == nullptr) return false;
  if (js_KeyValue(&b.kv, b.js, name.c_str()) != NATS_OK &&
      !CreateBucket(b.js, name, std::max(b.replicas, ReplicasWanted(connection)), b.kv)) {
    return false;
  }
  const StreamFacts facts = BucketStream(b.js, name);
  const bool anotherStore = facts.created != b.created;
  b.created = facts.created;
  b.replicas = std::max(b.replicas, facts.replicas);
  b.checkedAt = b.openedAt = Clock::now();
  // What the bucket holds is learnt again from the watcher's replay; a bucket made afresh
  // holds nothing this program wrote.
  shared.mail.Tell([&] {
    shared.present.clear();
    shared.goneAt.clear();
    // What the stream held before the watcher started comes with its replay, or is gone.
    shared.lastRevisionSeen = facts.lastSeq;
    if (anotherStore) shared.written.clear();
    return false;
  });
  if (kvStore_WatchAll(&b.watcher, b.kv, nullptr) != NATS_OK) return false;
  const std::string subject = PresenceSubject(name, shared.station);
  if (natsConnection_Subscribe(&b.presence, connection, subject.c_str(), OnAsked, &shared) !=
      NATS_OK) {
    return false;
  }
  if (natsConnection_Subscribe(&b.statuses, connection,
                               MessageSubject(name, LinkTopic::Status, "*").c_str(), OnHeard,
                               &shared) != NATS_OK ||
      natsConnection_Subscribe(&b.talk, connection,
                               MessageSubject(name, LinkTopic::Talk, "*").c_str(), OnHeard,
                               &shared) != NATS_OK) {
    return false;
  }
  natsConnection_FlushTimeout(connection, kRequestWaitMs);
  std::string other = AskWhoRuns(connection, subject, shared.self);
  shared.mail.Tell([&] {
    // The replay is taken once it is known whether another program runs with the ID.
    b.watching = std::thread(WatchBucket, std::ref(shared), b.watcher, shared.watchEpoch);
    if (shared.news.sameStationRunning != other) shared.Told();
    shared.news.sameStationRunning = other;
    // Keys the server refused are tried again at once on the new connection.
    shared.unsent.insert(shared.refused.begin(), shared.refused.end());
    shared.refused.clear();
    shared.refusedAt = {};
    return shared.News();
  });
  return true;
}

// Whether a failed write was refused because the key had moved on (another revision than the
// one expected, or there already): the watcher tells what it holds now.
bool LostRace() {
  const char* error = nats_GetLastError(nullptr);
  if (error == nullptr) return false;
  const std::string_view text(error);
  return text.find("wrong last sequence") != std::string_view::npos ||
         text.find("key exists") != std::string_view::npos;
}

// What one round of writing does with a key, chosen in a mailbox call.
struct Write {
  enum Kind : uint8_t { None, Own, Keep } kind = None;
  std::string key, value;
  uint64_t expected = 0;  // the revision the bucket is to hold now; 0: it is to lack the key
};

Write NextWrite(Shared& shared) {
  Write write;
  if (!shared.unsent.empty()) {
    write.kind = Write::Own;
    write.key = *shared.unsent.begin();
    write.value = shared.wanted[write.key];
  } else if (!shared.keepMissing.empty()) {
    write.kind = Write::Keep;
    write.key = *shared.keepMissing.begin();
    write.value = shared.kept[write.key];
    shared.keepMissing.erase(shared.keepMissing.begin());
  }
  auto at = shared.present.find(write.key);
  if (at != shared.present.end()) write.expected = at->second;
  if (write.kind == Write::Keep && write.expected != 0) write.kind = Write::None;
  if (write.kind == Write::Own && write.expected != 0 && shared.fenced.contains(write.key)) {
    shared.unsent.erase(write.key);  // taken over by another program, which holds it
    write.kind = Write::None;
  }
  // A key the bucket lacks since a delete is written over its delete mark.
  auto gone = shared.goneAt.find(write.key);
  if (write.expected == 0 && gone != shared.goneAt.end()) write.expected = gone->second;
  return write;
}

natsStatus DoWrite(kvStore* kv, const Write& write, uint64_t& revision) {
  const char* key = write.key.c_str();
  const int size = static_cast<int>(write.value.size());
  if (write.expected == 0) return kvStore_Create(&revision, kv, key, write.value.data(), size);
  return kvStore_Update(&revision, kv, key, write.value.data(), size, write.expected);
}

// After a write the server did not take, in a mailbox call: true when it refused the
// station's keys (they wait), false when the bucket is to be opened again.
bool NoteFailedWrite(Shared& shared, const Write& write, const std::string& name) {
  if (shared.deniedSubjects.erase("$KV." + name + "." + write.key) == 0) return false;
  if (write.kind != Write::Own) return true;
  shared.unsent.erase(write.key);
  shared.refused.insert(write.key);
  shared.refusedAt = Clock::now();
  // The first key refused names the refusal (they share one prefix).
  if (shared.writeRefusal.empty()) shared.writeRefusal = "NET: writing " + write.key + " refused";
  shared.Told();
  return true;
}

void NoteWritten(Shared& shared, const Write& write, uint64_t revision) {
  auto shown = shared.present.find(write.key);
  const bool seen = shown != shared.present.end() && shown->second >= revision;
  if (shared.echoRevision == 0 && revision > 0 && !seen) {
    shared.echoRevision = revision;
    shared.echoSince = Clock::now();
  }
  if (write.kind != Write::Own) return;
  shared.written[write.key] = revision;
  shared.present[write.key] = revision;
  shared.held[write.key] = write.value;
  if (shared.wanted[write.key] == write.value && shared.unsent.erase(write.key) > 0) shared.Told();
  if (!shared.refused.empty() || !shared.writeRefusal.empty()) {
    // The server takes the station's keys again: those set aside go out now.
    shared.unsent.insert(shared.refused.begin(), shared.refused.end());
    shared.refused.clear();
    shared.writeRefusal.clear();
    shared.Told();
  }
}

// Puts own keys the bucket lacks and puts back others' keys it lost;
// false when a write failed (the bucket is opened again). A put the server does not permit
// sets the station's keys aside until the next try; one that lost a race to another writer
// waits for the watcher to tell what the bucket holds now.
bool WriteWaiting(Shared& shared, Bucket& b, const std::string& name) {
  enum class Next : uint8_t { Done, Skip, Put };
  for (int n = 0; n < kPutsPerRound; ++n) {
    Write write;
    Next next = Next::Done;
    shared.mail.Tell([&] {
      if (!shared.replayed) return false;
      if (!shared.refused.empty() && !shared.unsent.empty() &&
          Clock::now() - shared.refusedAt < std::chrono::milliseconds(kRefusedPutRetryMs)) {
        shared.refused.insert(shared.unsent.begin(), shared.unsent.end());
        shared.unsent.clear();
      }
      write = NextWrite(shared);
      next = write.key.empty() ? Next::Done : write.kind == Write::None ? Next::Skip : Next::Put;
      return false;
    });
    if (next == Next::Done) return true;
    if (next == Next::Skip) continue;
    uint64_t revision = 0;
    const natsStatus status = DoWrite(b.kv, write, revision);
    bool failed = false;
    shared.mail.Tell([&] {
      if (status == NATS_OK) {
        NoteWritten(shared, write, revision);
      } else if (LostRace()) {
        // The watcher brings the value that won; an own key is then seen as taken over.
        if (write.kind == Write::Own) shared.unsent.erase(write.key);
      } else {
        const bool refused = NoteFailedWrite(shared, write, name);
        if (!refused && write.kind == Write::Keep) shared.keepMissing.insert(write.key);
        failed = !refused;
      }
      return shared.News();
    });
    if (failed) return false;
  }
  return true;
}

// Sends the waiting status and talk lines; false when the connection refused them.
bool SendMessages(Shared& shared, natsConnection* connection, const std::string& bucket) {
  for (;;) {
    LinkTopic topic = LinkTopic::Status;
    std::string text;
    const bool taken = shared.mail.Take([&] {
      if (shared.statusOut) {
        text = std::move(*shared.statusOut);
        shared.statusOut.reset();
      } else if (!shared.talkOut.empty()) {
        topic = LinkTopic::Talk;
        text = std::move(shared.talkOut.front());
        shared.talkOut.pop_front();
      } else {
        return false;
      }
      return true;
    });
    if (!taken) return true;
    const std::string subject = MessageSubject(bucket, topic, shared.station);
    if (natsConnection_Publish(connection, subject.c_str(), text.data(),
                               static_cast<int>(text.size())) != NATS_OK) {
      // A talk line waits for the next connection, at the head of the line.
      if (topic == LinkTopic::Talk) {
        shared.mail.Take([&] { shared.talkOut.push_front(std::move(text)); });
      }
      return false;
    }
  }
}

void SetState(Shared& shared, LinkState state) {
  shared.mail.Tell([&] {
    const bool changed = shared.news.state != state || shared.news.waiting != shared.Waiting();
    shared.news.state = state;
    shared.news.waiting = shared.Waiting();
    return changed;
  });
}

// After the bucket could not be opened, in a mailbox call: true when the server did not
// permit JetStream's questions about it (the user's rights name another contest's bucket).
bool NoteBucketRefusal(Shared& shared) {
  bool denied = false;
  for (auto it = shared.deniedSubjects.begin(); it != shared.deniedSubjects.end();) {
    denied = denied || it->starts_with("$JS.");
    it = it->starts_with("$JS.") ? shared.deniedSubjects.erase(it) : std::next(it);
  }
  if (denied && shared.bucketRefusal.empty()) {
    shared.bucketRefusal = "NET: this contest's bucket refused";
    shared.Told();
  }
  return denied;
}

void SetConnectRefusal(Shared& shared, const std::string& refusal) {
  shared.mail.Tell([&] {
    if (shared.connectRefusal == refusal) return false;
    shared.connectRefusal = refusal;
    return true;
  });
}

// A connection nats.c gave up (the server turned the station away while it reconnected):
// closed, with the watchers kept aside, which may go now.
void DropConnection(Shared& shared, natsConnection*& connection, Retired& retired) {
  natsConnection_Close(connection);
  retired.Release(shared);
  natsConnection_Destroy(connection);
  connection = nullptr;
}

// After JetStream did not answer or refused: down when the connection is gone too, otherwise
// the server's cluster does not take writes now.
LinkState FailedState(natsConnection* connection) {
  return natsConnection_Status(connection) == NATS_CONN_STATUS_CONNECTED ? LinkState::ClusterWaits
                                                                         : LinkState::Down;
}

// Whether the bucket is still what was opened: the same stream, not emptied behind the
// watcher's back (a purge of the stream leaves no marks to watch). Asked now and then.
bool BucketStillWhole(Shared& shared, Bucket& b, const std::string& name) {
  b.checkedAt = Clock::now();
  jsStreamInfo* info = nullptr;
  if (js_GetStreamInfo(&info, b.js, ("KV_" + name).c_str(), nullptr, nullptr) != NATS_OK) {
    return false;
  }
  const bool sameStream = info->Created == b.created;
  const uint64_t held = info->State.Msgs, last = info->State.LastSeq;
  jsStreamInfo_Destroy(info);
  return shared.mail.Look([&] {
    // Entries in the stream the watcher has not shown at two looks in a row: it went quiet.
    const bool behind = shared.replayed && last > shared.lastRevisionSeen;
    const bool quiet = behind && b.behindAtLastLook;
    b.behindAtLastLook = behind;
    return sameStream && !quiet && (!shared.replayed || held >= shared.present.size());
  });
}

// Rests until there is something to do: the program's puts and
// messages, the watcher's news, a connection made or lost, or the next look at the bucket.
void WaitForWork(Shared& shared, uint64_t generation, bool replayed, Clock::time_point until) {
  shared.mail.Await(
      [&] {
        return shared.watchFailed || shared.connections.load() != generation ||
               shared.replayed != replayed || (shared.replayed && shared.Busy()) ||
               shared.statusOut || !shared.talkOut.empty();
      },
      until);
}

// The server answers but cannot be asked about buckets: none of its servers runs JetStream.
void NoteNoJetStream(Shared& shared) {
  natsStatus status = NATS_OK;
  const char* error = nats_GetLastError(&status);
  const bool none =
      status == NATS_NO_RESPONDERS ||
      (error != nullptr && std::string_view(error).find("not enabled") != std::string_view::npos);
  const std::string refusal = none ? "NET: SERVER HAS NO JETSTREAM (-js)" : "";
  shared.mail.Tell([&] {
    if (shared.bucketRefusal == refusal ||
        (!none && shared.bucketRefusal.find("JETSTREAM") == std::string::npos)) {
      return false;
    }
    shared.bucketRefusal = refusal;
    return true;
  });
}

// One round with the connection up and the bucket named: opened (again on every new
// connection, so that a watcher left on a server that went is never kept), written, looked
// at; false when the round failed and the link waits a little.
bool WorkOnBucket(Shared& shared, natsConnection* connection, const std::string& name,
                  Bucket& bucket, Retired& retired, uint64_t& openedFor) {
  const uint64_t generation = shared.connections.load();
  if (bucket.kv != nullptr && generation != openedFor) bucket.Close(shared, retired);
  if (bucket.kv == nullptr) {
    openedFor = generation;
    if (!OpenBucket(shared, connection, name, bucket)) {
      NoteNoJetStream(shared);
      bucket.Close(shared, retired);
      SetState(shared, FailedState(connection));
      bool refused = false;
      shared.mail.Tell([&] {
        refused = NoteBucketRefusal(shared);
        return shared.News();
      });
      // Only a stop ends this rest early.
      shared.mail.Await([] { return false; },
                        Clock::now() + std::chrono::milliseconds(refused ? kRefusedRetryMs
                                                                         : kNatsReconnectWaitMs));
      return false;
    }
    shared.mail.Tell([&] {
      if (shared.bucketRefusal.empty()) return false;
      shared.bucketRefusal.clear();
      return true;
    });
  }
  bool working = SendMessages(shared, connection, name) && WriteWaiting(shared, bucket, name);
  bool replayed = false;
  std::optional<Clock::time_point> echoBy;
  shared.mail.Look([&] {
    working = working && !shared.watchFailed;
    replayed = shared.replayed;
    if (shared.echoRevision != 0) {
      echoBy = shared.echoSince + std::chrono::milliseconds(kEchoWaitMs);
    }
  });
  if (working && echoBy && Clock::now() >= *echoBy) working = false;
  // A watcher whose replay does not end (a consumer made while its server was not ready)
  // is made again: the link never waits on one that brings nothing.
  const auto replayBy = bucket.openedAt + std::chrono::milliseconds(kReplayWaitMs);
  if (working && !replayed && Clock::now() >= replayBy) working = false;
  const auto nextCheck = bucket.checkedAt + std::chrono::milliseconds(kBucketCheckMs);
  if (working && Clock::now() >= nextCheck) working = BucketStillWhole(shared, bucket, name);
  if (!working) {
    bucket.Close(shared, retired);  // opened again, created when the server lost it
    SetState(shared, FailedState(connection));
    return false;
  }
  // Up only once the bucket was seen whole: never while nothing comes in.
  SetState(shared, replayed ? LinkState::Connected : LinkState::ClusterWaits);
  Clock::time_point until =
      replayed ? bucket.checkedAt + std::chrono::milliseconds(kBucketCheckMs) : replayBy;
  if (echoBy) until = std::min(until, *echoBy);
  WaitForWork(shared, generation, replayed, until);
  return true;
}

void RunLink(std::shared_ptr<Shared> shared) {
  natsOptions* options = MakeOptions(shared->url, true, shared->access);
  natsConnection* connection = nullptr;
  void* const number = RegisterLink(shared);
  if (options != nullptr) {
    natsOptions_SetReconnectedCB(options, OnConnectionChanged, number);
    natsOptions_SetDisconnectedCB(options, OnConnectionChanged, number);
    natsOptions_SetClosedCB(options, OnConnectionChanged, number);
    natsOptions_SetErrorHandler(options, OnError, number);
  }
  Bucket bucket;
  Retired retired;
  uint64_t openedFor = 0;
  bool everConnected = false;
  Clock::time_point nextConnect = Clock::now();
  Mailbox& mail = shared->mail;
  while (!mail.Stopping()) {
    const std::string name = mail.Look([&] { return shared->bucket; });
    if (connection != nullptr && natsConnection_Status(connection) == NATS_CONN_STATUS_CLOSED) {
      bucket.Close(*shared, retired);
      DropConnection(*shared, connection, retired);
    }
    if (options != nullptr && connection == nullptr && Clock::now() >= nextConnect) {
      std::string refusal;
      connection = Connect(*shared, number, options, refusal);
      SetConnectRefusal(*shared, refusal);
      nextConnect = Clock::now() + std::chrono::milliseconds(refusal.empty() ? kNatsReconnectWaitMs
                                                                             : kRefusedRetryMs);
    }
    const bool connected =
        connection != nullptr && natsConnection_Status(connection) == NATS_CONN_STATUS_CONNECTED;
    if (connected) everConnected = true;
    if (connected && !name.empty()) {
      WorkOnBucket(*shared, connection, name, bucket, retired, openedFor);
      continue;
    }
    SetState(*shared, connected       ? LinkState::Connected
                      : everConnected ? LinkState::Down
                                      : LinkState::Connecting);
    const uint64_t generation = shared->connections.load();
    mail.Await([&] { return shared->bucket != name || shared->connections.load() != generation; },
               Clock::now() + std::chrono::milliseconds(kIdleWaitMs));
  }
  bucket.Close(*shared, retired);
  if (connection != nullptr) natsConnection_Close(connection);
  retired.Release(*shared);
  if (connection != nullptr) natsConnection_Destroy(connection);
  if (options != nullptr) natsOptions_Destroy(options);
  UnregisterLink(number);
  mail.Finish();
}

}  // namespace

NatsStationLink::NatsStationLink(std::string url, std::string station, std::string self,
                                 NatsAccess access)
    : shared_(std::make_shared<Shared>(std::move(url), std::move(station), std::move(self),
                                       std::move(access))) {
  thread_ = std::thread(RunLink, shared_);
}

NatsStationLink::~NatsStationLink() {
  shared_->mail.Stop();
  thread_.join();
}

void NatsStationLink::Join(const std::string& bucket) {
  Shared& s = *shared_;
  s.mail.Ask([&] {
    if (s.bucket.empty()) s.bucket = bucket;
  });
}

void NatsStationLink::Put(const std::string& key, std::string value) {
  Shared& s = *shared_;
  s.mail.Ask([&] {
    if (s.fenced.contains(key)) return;
    auto held = s.held.find(key);
    if (held != s.held.end() && held->second == value && s.present.contains(key)) {
      s.unsent.erase(key);
      s.refused.erase(key);
    } else {
      s.unsent.insert(key);
    }
    s.wanted[key] = std::move(value);
    s.news.waiting = s.Waiting();
  });
}

void NatsStationLink::Keep(const std::string& key, std::string value) {
  Shared& s = *shared_;
  s.mail.Ask([&] {
    if (s.wanted.contains(key)) return;
    if (s.replayed && !s.present.contains(key)) s.keepMissing.insert(key);
    s.kept[key] = std::move(value);
  });
}

void NatsStationLink::CheckValuesWith(
    std::function<bool(const std::string& key, const std::string& value)> sound) {
  Shared& s = *shared_;
  s.mail.Ask([&] { s.sound = std::move(sound); });
}

void NatsStationLink::Send(LinkTopic topic, std::string text) {
  Shared& s = *shared_;
  s.mail.Ask([&] {
    if (topic == LinkTopic::Status) {
      s.statusOut = std::move(text);
    } else {
      s.talkOut.push_back(std::move(text));
      if (s.talkOut.size() > kMaxTalkWaiting) s.talkOut.pop_front();
    }
  });
}

bool NatsStationLink::TellChanges(std::function<void()> changed) {
  shared_->mail.TellMainWith(std::move(changed));
  return true;
}

LinkNews NatsStationLink::TakeNews() {
  Shared& s = *shared_;
  return s.mail.Take([&] {
    LinkNews news = s.news;
    news.waiting = s.Waiting();
    news.refused = s.Refusal();
    s.news.entries.clear();
    s.news.heard.clear();
    return news;
  });
}

std::vector<std::string> NatsStationLink::BucketsHolding(const std::string& prefix,
                                                         const std::string& key, int timeoutMs) {
  std::vector<std::string> found;
  natsOptions* options = MakeOptions(shared_->url, false, shared_->access);
  if (options == nullptr) return found;
  natsOptions_SetTimeout(options, timeoutMs);
  natsConnection* connection = nullptr;
  if (ConnectLoggingIn(&connection, options, shared_->access) == NATS_OK) {
    if (jsCtx* js = MakeJetStream(connection)) {
      jsStreamNamesList* names = nullptr;
      if (js_StreamNames(&names, js, nullptr, nullptr) == NATS_OK && names != nullptr) {
        const std::string streamPrefix = "KV_" + prefix;
        for (int i = 0; i < names->Count; ++i) {
          std::string stream = names->List[i];
          if (!stream.starts_with(streamPrefix)) continue;
          std::string bucket = stream.substr(3);
          kvStore* kv = nullptr;
          if (js_KeyValue(&kv, js, bucket.c_str()) != NATS_OK) continue;
          kvEntry* entry = nullptr;
          if (key.empty()) {
            found.push_back(bucket);
          } else if (kvStore_Get(&entry, kv, key.c_str()) == NATS_OK) {
            found.push_back(bucket);
            kvEntry_Destroy(entry);
          }
          kvStore_Destroy(kv);
        }
        jsStreamNamesList_Destroy(names);
      }
      jsCtx_Destroy(js);
    }
    natsConnection_Close(connection);
    natsConnection_Destroy(connection);
  }
  natsOptions_Destroy(options);
  return found;
}

bool NatsStationLink::WaitCaughtUp(int timeoutMs) {
  Shared& s = *shared_;
  // A server that turns the station away ends the wait at once.
  s.mail.WaitFor(
      [&] { return s.caughtUp || !s.connectRefusal.empty() || !s.bucketRefusal.empty(); },
      std::chrono::milliseconds(timeoutMs));
  return s.mail.Look([&] { return s.caughtUp; });
}

bool NatsStationLink::WaitAllOut(int timeoutMs) {
  Shared& s = *shared_;
  // A server that turns the station away takes nothing: the end of the run is not held up.
  s.mail.WaitFor(
      [&] { return s.unsent.empty() || !s.connectRefusal.empty() || !s.bucketRefusal.empty(); },
      std::chrono::milliseconds(timeoutMs));
  return s.mail.Look([&] { return s.unsent.empty(); });
}

std::string ThisProgramText() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return std::string(host[0] != '\0' ? host : "this computer") + ", pid " +
         std::to_string(getpid());
}

}  // namespace kal::platform
