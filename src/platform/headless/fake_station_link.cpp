/*
 * Simulates stations sharing key-value buckets and messages through one in-memory server. Put,
 * Keep and Send only queue work in the link; TakeNews and the two Wait calls run Exchange, which
 * writes the queued work to the server and then collects what is new. Nothing moves while the
 * server is down or before a bucket is joined. The server's mutex guards its state and is held
 * throughout an exchange.
 */
#include "platform/headless/fake_station_link.h"

namespace kal::platform {

void FakeStationServer::SetUp(bool up) {
  std::lock_guard lock(mutex_);
  up_ = up;
}

void FakeStationServer::Wipe() {
  std::lock_guard lock(mutex_);
  buckets_.clear();
  revision_ = 0;
  // Revisions start again from 0, so the new store number is what tells links that their last seen
  // revision no longer counts.
  ++store_;
}

std::map<std::string, std::string> FakeStationServer::Bucket(const std::string& name) const {
  std::lock_guard lock(mutex_);
  std::map<std::string, std::string> content;
  auto bucket = buckets_.find(name);
  if (bucket == buckets_.end()) return content;
  for (const auto& [key, held] : bucket->second) content[key] = held.value;
  return content;
}

void FakeStationServer::PutDirect(const std::string& bucket, const std::string& key,
                                  const std::string& value) {
  std::lock_guard lock(mutex_);
  buckets_[bucket][key] = {value, ++revision_};
}

void FakeStationServer::SendDirect(const std::string& bucket, const LinkMessage& message) {
  std::lock_guard lock(mutex_);
  messages_.push_back({bucket, message});
}

std::vector<LinkMessage> FakeStationServer::Sent(const std::string& bucket) const {
  std::lock_guard lock(mutex_);
  std::vector<LinkMessage> sent;
  for (const Sending& sending : messages_) {
    if (sending.bucket == bucket) sent.push_back(sending.message);
  }
  return sent;
}

FakeStationLink::FakeStationLink(FakeStationServer& server, std::string station, std::string self)
    : server_(server), station_(std::move(station)), self_(std::move(self)) {
  std::lock_guard lock(server_.mutex_);
  // Starting at the end of the list makes the link skip whatever was sent before it existed.
  heardUpTo_ = server_.messages_.size();
}

void FakeStationLink::Send(LinkTopic topic, std::string text) {
  if (topic == LinkTopic::Status) {
    // A newer status replaces one still waiting, so after a long outage only the latest goes out;
    // messages on other topics all stay queued.
    std::erase_if(outgoing_, [](const LinkMessage& m) { return m.topic == LinkTopic::Status; });
  }
  outgoing_.push_back({topic, station_, std::move(text)});
}

FakeStationLink::~FakeStationLink() {
  std::lock_guard lock(server_.mutex_);
  auto at = server_.running_.find({bucket_, station_});
  // Only the link that holds the entry removes it; a second link with the same station name but
  // another self leaves it alone.
  if (at != server_.running_.end() && at->second == self_) server_.running_.erase(at);
}

void FakeStationLink::Join(const std::string& bucket) {
  // The first bucket joined stays for the link's lifetime; later calls change nothing.
  if (bucket_.empty()) bucket_ = bucket;
}

void FakeStationLink::Put(const std::string& key, std::string value) {
  wanted_[key] = std::move(value);
  unsent_.insert(key);
}

void FakeStationLink::Keep(const std::string& key, std::string value) {
  if (!wanted_.contains(key)) kept_[key] = std::move(value);
}

void FakeStationLink::Exchange() {
  if (!server_.up_ || bucket_.empty()) return;
  everUp_ = true;
  // The first link to exchange for this bucket and station holds the entry. Another one finds the
  // holder's self here and reports it, until the holder is destroyed and a later exchange takes
  // the entry over.
  auto [running, first] = server_.running_.try_emplace({bucket_, station_}, self_);
  sameStation_ = running->second == self_ ? std::string() : running->second;
  if (store_ != server_.store_) {
    // A store the link has not read: everything is read again and every own key put again.
    store_ = server_.store_;
    // After a wipe, revisions count from 1 again: with seen_ left at 9, new entries 1 to 9 would
    // never be delivered.
    seen_ = 0;
    for (const auto& [key, value] : wanted_) unsent_.insert(key);
  }
  auto& bucket = server_.buckets_[bucket_];
  // Own writes get new revisions before the scan below, so they come back to this link as entries
  // too.
  for (const std::string& key : unsent_) bucket[key] = {wanted_[key], ++server_.revision_};
  unsent_.clear();
  for (const auto& [key, value] : kept_) {
    // Runs after the unsent keys are written, and at each exchange, so a kept value also returns
    // after a wipe but never replaces one already there.
    if (!bucket.contains(key)) bucket[key] = {value, ++server_.revision_};
  }
  // Sorts by revision, since the bucket is ordered by key. A key written at revisions 3 and 5
  // between two exchanges is delivered once, with the value of 5.
  std::map<uint64_t, LinkEntry> fresh;
  for (const auto& [key, held] : bucket) {
    if (held.revision > seen_) fresh[held.revision] = {key, held.value};
  }
  for (auto& [revision, entry] : fresh) {
    entries_.push_back(std::move(entry));
    seen_ = revision;
  }
  caughtUp_ = true;
  for (LinkMessage& message : outgoing_) server_.messages_.push_back({bucket_, std::move(message)});
  outgoing_.clear();
  // Messages for other buckets are passed over for good. The link's own messages are in the list
  // by now, so it hears those back, except its own station's status.
  for (; heardUpTo_ < server_.messages_.size(); ++heardUpTo_) {
    const FakeStationServer::Sending& sending = server_.messages_[heardUpTo_];
    if (sending.bucket != bucket_) continue;
    const LinkMessage& message = sending.message;
    if (message.topic == LinkTopic::Status && message.station == station_) continue;
    heard_.push_back(message);
  }
}

LinkNews FakeStationLink::TakeNews() {
  std::lock_guard lock(server_.mutex_);
  Exchange();
  LinkNews news;
  // Down is reported only after at least one exchange got through; before that a server that is
  // not up reads as Connecting.
  news.state = server_.up_ ? LinkState::Connected
               : everUp_   ? LinkState::Down
                           : LinkState::Connecting;
  news.entries = std::move(entries_);
  entries_.clear();
  news.waiting = unsent_.size();
  news.caughtUp = caughtUp_;
  news.sameStationRunning = sameStation_;
  news.heard = std::move(heard_);
  heard_.clear();
  return news;
}

std::vector<std::string> FakeStationLink::BucketsHolding(const std::string& prefix,
                                                         const std::string& key, int) {
  std::lock_guard lock(server_.mutex_);
  std::vector<std::string> found;
  if (!server_.up_) return found;
  for (const auto& [name, bucket] : server_.buckets_) {
    // An empty key matches on the prefix alone.
    if (name.starts_with(prefix) && (key.empty() || bucket.contains(key))) found.push_back(name);
  }
  return found;
}

// Nothing is waited for: one exchange is made and the outcome returned. Once true, caughtUp_ stays
// true even if the server goes down.
bool FakeStationLink::WaitCaughtUp(int) {
  std::lock_guard lock(server_.mutex_);
  Exchange();
  return caughtUp_;
}

bool FakeStationLink::WaitAllOut(int) {
  std::lock_guard lock(server_.mutex_);
  Exchange();
  return unsent_.empty();
}

}  // namespace kal::platform
