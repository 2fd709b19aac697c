#pragma once
// Test helper for the claimed score on a real nats-server: the sponsor's side, a JetStream
// stream that keeps every score published under a subject, read back in order.
#include <nats/nats.h>

#include <string>
#include <vector>

namespace kal::test {

struct CapturedScore {
  std::string subject, text;
};

class ScoreCapture {
 public:
  // Keeps what is published on SUBJECT.> from now on.
  ScoreCapture(const std::string& url, const std::string& subject) {
    if (natsConnection_ConnectTo(&connection_, url.c_str()) != NATS_OK) return;
    if (natsConnection_JetStream(&js_, connection_, nullptr) != NATS_OK) return;
    jsStreamConfig config;
    jsStreamConfig_Init(&config);
    config.Name = "SCORES";
    const std::string all = subject + ".>";
    const char* subjects[] = {all.c_str()};
    config.Subjects = subjects;
    config.SubjectsLen = 1;
    config.Storage = js_FileStorage;
    jsStreamInfo* info = nullptr;
    ready_ = js_AddStream(&info, js_, &config, nullptr, nullptr) == NATS_OK;
    jsStreamInfo_Destroy(info);
  }
  ~ScoreCapture() {
    jsCtx_Destroy(js_);
    natsConnection_Destroy(connection_);
  }
  ScoreCapture(const ScoreCapture&) = delete;
  ScoreCapture& operator=(const ScoreCapture&) = delete;
  bool Ready() const { return ready_; }

  // Every score the stream holds, in the order published (the connection is made afresh, so
  // that this works after the server was restarted).
  std::vector<CapturedScore> Scores(const std::string& url) const {
    std::vector<CapturedScore> scores;
    natsConnection* connection = nullptr;
    jsCtx* js = nullptr;
    if (natsConnection_ConnectTo(&connection, url.c_str()) == NATS_OK &&
        natsConnection_JetStream(&js, connection, nullptr) == NATS_OK) {
      for (uint64_t sequence = 1;; ++sequence) {
        natsMsg* message = nullptr;
        if (js_GetMsg(&message, js, "SCORES", sequence, nullptr, nullptr) != NATS_OK) break;
        scores.push_back({natsMsg_GetSubject(message),
                          std::string(natsMsg_GetData(message),
                                      static_cast<std::size_t>(natsMsg_GetDataLength(message)))});
        natsMsg_Destroy(message);
      }
    }
    jsCtx_Destroy(js);
    natsConnection_Destroy(connection);
    return scores;
  }

 private:
  natsConnection* connection_ = nullptr;
  jsCtx* js_ = nullptr;
  bool ready_ = false;
};

}  // namespace kal::test
