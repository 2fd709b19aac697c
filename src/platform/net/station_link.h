#pragma once
// The link to the other stations of a multi-operator station: a shared key-value bucket that
// each station puts its own contacts into and watches for everybody's. Nothing here waits for
// the network; a thread of the link's own talks to it and keeps what it learnt for the tick.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kal::platform {

enum class LinkState : uint8_t {
  Connecting,  // not yet reached since the start
  Connected,   // the server answers and the bucket is watched
  Down,        // the server or the network went away; tried again by itself
  // A server answers but its cluster takes no writes (too few of its servers run, no quorum):
  // own keys wait and go out by themselves once the cluster can take them.
  ClusterWaits
};

// A value seen in the bucket, the station's own keys included, or a key seen deleted.
struct LinkEntry {
  std::string key;
  std::string value;
  bool gone = false;
};

// The short messages the stations send one another beside the bucket: each station's status
// with its clock, and the talk lines the operators type.
enum class LinkTopic : uint8_t { Status, Talk };

struct LinkMessage {
  LinkTopic topic = LinkTopic::Status;
  std::string station;  // who sent it
  std::string text;
};

struct LinkNews {
  LinkState state = LinkState::Connecting;
  std::vector<LinkEntry> entries;  // in the order seen, since the last TakeNews
  std::size_t waiting = 0;         // own keys the bucket does not hold as put yet
  bool caughtUp = false;           // the bucket's whole content has been seen once
  // Another running program that uses this station's ID ("host, pid N"); empty when none.
  std::string sameStationRunning;
  // The messages heard since the last TakeNews, in the order heard; the station's own talk
  // lines come back too once the server has them.
  std::vector<LinkMessage> heard;
  // Why the server turns this station away (its login, its TLS, or writing its keys), short
  // enough for the notice line; empty when it does not.
  std::string refused;
  // Own keys that another program wrote after this one did: this one no longer writes them.
  std::vector<std::string> fenced;
};

class StationLink {
 public:
  virtual ~StationLink() = default;
  // Starts working on the bucket (once): creating it when the server has none, watching it,
  // and answering other programs that ask whether this station's ID runs.
  virtual void Join(const std::string& bucket) = 0;
  // Asks for the key to hold the value; returns at once. The link puts it again by itself
  // whenever the bucket loses it (a server started afresh, a delete). The key is this
  // program's own: once another program writes it after this one did, this one stops
  // writing it and tells so in LinkNews::fenced.
  virtual void Put(const std::string& key, std::string value) = 0;
  // Another program's key that this one knows the value of: written only while the bucket
  // lacks the key, never over a value someone put.
  virtual void Keep(const std::string& key, std::string value) = 0;
  // How the program tells a sound value from junk: another program's value over an own key
  // fences that key only when it is sound; junk is written over.
  virtual void CheckValuesWith(
      std::function<bool(const std::string& key, const std::string& value)> sound) {
    (void)sound;
  }
  // Sends a message to every station of the bucket; returns at once. A status waits only
  // for the next connection (a newer one replaces it), talk lines are kept until sent.
  virtual void Send(LinkTopic topic, std::string text) = 0;
  // What was learnt since the last call; returns at once.
  virtual LinkNews TakeNews() = 0;
  // For start-up only, waiting at most timeoutMs: the buckets on the server whose names begin
  // with the prefix and that hold the key (any such bucket when the key is empty).
  virtual std::vector<std::string> BucketsHolding(const std::string& prefix, const std::string& key,
                                                  int timeoutMs) = 0;
  // For start-up and the end of the run, waiting at most timeoutMs: true once the bucket's
  // whole content has been seen, and once nothing waits to go out.
  virtual bool WaitCaughtUp(int timeoutMs) = 0;
  virtual bool WaitAllOut(int timeoutMs) = 0;
  // Has `changed` called (from the link's own thread, quickly, never during a call made here)
  // each time there is news to take; true when the link does so. One that cannot is looked
  // at on every tick instead.
  virtual bool TellChanges(std::function<void()> changed) {
    (void)changed;
    return false;
  }
};

}  // namespace kal::platform
