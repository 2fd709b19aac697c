#pragma once
// The publication of the station's claimed score on the sponsor's server. Nothing here waits
// for the network: a thread of the link's own sends what it was given.
#include <string>

namespace kal::platform {

// The most a link's end waits for its thread to close the connection; a thread still held
// inside the NATS client then (a server that stopped answering) is left to end with the
// process.
inline constexpr int kResultsStopWaitMs = 300;

class ResultsLink {
 public:
  // Ends within kResultsStopWaitMs, whatever the network does.
  virtual ~ResultsLink() = default;
  // Asks for the text to go out on the subject; returns at once. A text still waiting when a
  // newer one is offered is replaced by it: only the latest score matters.
  virtual void Offer(const std::string& subject, std::string text) = 0;
  // For the end of the run, waiting at most timeoutMs: true once nothing waits to go out.
  virtual bool WaitAllOut(int timeoutMs) = 0;
};

}  // namespace kal::platform
