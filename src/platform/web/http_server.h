#pragma once
// A small HTTP server for pages read by the public, on libmicrohttpd: GET and HEAD only, each
// connection on a thread of its own (a stream of events may wait there for its next event),
// the number of connections capped. Everything it answers comes from the routes given.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kal::platform::web {

struct HttpRequest {
  std::string path;         // without the query
  std::string lastEventId;  // the Last-Event-ID header of a stream reconnecting, or ""
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
};

// The next piece of an endless answer, waiting for it as long as needed; none ends the answer.
// A piece may be shared with other connections: it is only read.
using StreamNext = std::function<std::shared_ptr<const std::string>()>;

struct HttpRoutes {
  // The answer for a path; 404 and the like are answers too.
  std::function<HttpResponse(const HttpRequest&)> answer;
  // For a path answered by a stream of server-sent events, how to get its pieces; an empty
  // function for any other path.
  std::function<StreamNext(const HttpRequest&)> stream;
};

struct HttpLimits {
  unsigned connections = 1024;  // at once; more are refused by the server
  unsigned idleSeconds = 60;    // a connection that sends nothing this long is closed
};

class HttpServer {
 public:
  // Listens on the IPv4 or IPv6 address and port (0: a free one); Problem() says why not.
  HttpServer(const std::string& address, uint16_t port, HttpRoutes routes, HttpLimits limits = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  const std::string& Problem() const { return problem_; }
  uint16_t Port() const { return port_; }
  // Stops listening and ends every connection; a stream's StreamNext must return by then.
  void Stop();

  struct Daemon;

 private:
  std::unique_ptr<Daemon> daemon_;
  std::string problem_;
  uint16_t port_ = 0;
};

}  // namespace kal::platform::web
