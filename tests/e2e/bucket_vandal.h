#pragma once
// A stray NATS client for the fault tests: it writes what it likes into a station's bucket,
// deletes its keys, purges its stream and publishes on the station's subjects. Each act is one
// short connection of its own to the server given (no reconnect, waits of about a second), so
// that a server that is gone or frozen costs a second and nothing more.
#include <nats/nats.h>

#include <string>
#include <vector>

namespace kal::e2e {

class BucketVandal {
 public:
  explicit BucketVandal(std::string bucket) : bucket_(std::move(bucket)) {}

  // Each is true when the server took it.
  bool Put(const std::string& url, const std::string& key, const std::string& value) const {
    return WithBucket(url, [&](jsCtx*, kvStore* kv) {
      uint64_t revision = 0;
      return kvStore_Put(&revision, kv, key.c_str(), value.data(),
                         static_cast<int>(value.size())) == NATS_OK;
    });
  }
  bool Delete(const std::string& url, const std::string& key) const {
    return WithBucket(
        url, [&](jsCtx*, kvStore* kv) { return kvStore_Delete(kv, key.c_str()) == NATS_OK; });
  }
  // Every message of the bucket's stream gone at once.
  bool Purge(const std::string& url) const {
    return WithBucket(url, [&](jsCtx* js, kvStore*) {
      jsErrCode code = static_cast<jsErrCode>(0);
      return js_PurgeStream(js, ("KV_" + bucket_).c_str(), nullptr, &code) == NATS_OK;
    });
  }
  // The bucket's keys now (empty when it cannot be read).
  std::vector<std::string> Keys(const std::string& url) const {
    std::vector<std::string> keys;
    WithBucket(url, [&](jsCtx*, kvStore* kv) {
      kvKeysList list{};
      if (kvStore_Keys(&list, kv, nullptr) != NATS_OK) return false;
      for (int i = 0; i < list.Count; ++i) keys.emplace_back(list.Keys[i]);
      kvKeysList_Destroy(&list);
      return true;
    });
    return keys;
  }
  bool Publish(const std::string& url, const std::string& subject,
               const std::string& payload) const {
    natsConnection* connection = Connect(url);
    if (connection == nullptr) return false;
    const bool sent = natsConnection_Publish(connection, subject.c_str(), payload.data(),
                                             static_cast<int>(payload.size())) == NATS_OK &&
                      natsConnection_FlushTimeout(connection, kWaitMs) == NATS_OK;
    natsConnection_Destroy(connection);
    return sent;
  }

 private:
  static constexpr int kWaitMs = 1000;

  static natsConnection* Connect(const std::string& url) {
    natsOptions* options = nullptr;
    if (natsOptions_Create(&options) != NATS_OK) return nullptr;
    natsOptions_SetURL(options, url.c_str());
    natsOptions_SetTimeout(options, kWaitMs);
    natsOptions_SetAllowReconnect(options, false);
    natsConnection* connection = nullptr;
    if (natsConnection_Connect(&connection, options) != NATS_OK) connection = nullptr;
    natsOptions_Destroy(options);
    return connection;
  }

  template <typename Act>
  bool WithBucket(const std::string& url, Act act) const {
    natsConnection* connection = Connect(url);
    if (connection == nullptr) return false;
    jsOptions options;
    jsOptions_Init(&options);
    options.Wait = kWaitMs;
    jsCtx* js = nullptr;
    kvStore* kv = nullptr;
    bool done = false;
    if (natsConnection_JetStream(&js, connection, &options) == NATS_OK &&
        js_KeyValue(&kv, js, bucket_.c_str()) == NATS_OK) {
      done = act(js, kv);
    }
    if (kv != nullptr) kvStore_Destroy(kv);
    if (js != nullptr) jsCtx_Destroy(js);
    natsConnection_Destroy(connection);
    return done;
  }

  std::string bucket_;
};

}  // namespace kal::e2e
