/*
 * Serves the given routes through libmicrohttpd, one thread to a connection. The constructor turns
 * the address text into a socket address and starts the daemon, whose threads then call Answer for
 * each request. Answer tries the stream route first and falls back on the plain one; a stream's
 * body is pulled piece by piece through ReadStream, a plain body is copied whole. These answers
 * and the refusal of other methods leave through Queue, which adds the shared headers. The
 * connection threads share the routes without a lock here, so the routes must bear concurrent
 * calls.
 */
#include "platform/web/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kal::platform::web {
namespace {

// A stream's thread waits in its callback: a small stack each is enough.
constexpr std::size_t kThreadStackBytes = 256 * 1024;
constexpr std::size_t kStreamBlockBytes = 16 * 1024;

// Each answer forbids what the pages never need: other sites' resources, inline code, framing.
void AddSafetyHeaders(MHD_Response* response) {
  MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(response, "Cache-Control", "no-store");
  MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
  // Kinds not named here, such as fonts, fall to default-src and are refused. The last three
  // directives do not fall back to default-src, so each has to be named.
  MHD_add_response_header(response, "Content-Security-Policy",
                          "default-src 'none'; script-src 'self'; style-src 'self'; "
                          "connect-src 'self'; img-src 'self'; base-uri 'none'; "
                          "form-action 'none'; frame-ancestors 'none'");
}

// One stream's pieces as the server reads them.
struct StreamState {
  StreamNext next;
  // Holding the shared pointer keeps a partly sent piece alive between reads.
  std::shared_ptr<const std::string> piece;
  std::size_t sent = 0;
};

// Copies out as much of the current piece as fits and asks for the next only when it is used up:
// with max at 16384, a piece of 40000 bytes goes out as 16384, 16384 and 7232. The loop passes
// over empty pieces, since returning 0 would send nothing and have the library call again. next()
// may block, which holds up this connection's thread only.
ssize_t ReadStream(void* cls, uint64_t /*position*/, char* buffer, std::size_t max) {
  auto* state = static_cast<StreamState*>(cls);
  while (state->piece == nullptr || state->sent == state->piece->size()) {
    state->sent = 0;
    state->piece = state->next();
    if (state->piece == nullptr) return MHD_CONTENT_READER_END_OF_STREAM;
  }
  const std::size_t n = std::min(max, state->piece->size() - state->sent);
  std::memcpy(buffer, state->piece->data() + state->sent, n);
  state->sent += n;
  return static_cast<ssize_t>(n);
}

void FreeStream(void* cls) {
  delete static_cast<StreamState*>(cls);
}

// Destroying the response gives up only this function's reference; a queued response lives until
// it is sent, and a stream's state is freed with it.
MHD_Result Queue(MHD_Connection* connection, int status, MHD_Response* response) {
  AddSafetyHeaders(response);
  const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(status), response);
  MHD_destroy_response(response);
  return queued;
}

std::string Header(MHD_Connection* connection, const char* name) {
  const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
  return value != nullptr ? std::string(value) : std::string();
}

MHD_Result Answer(void* cls, MHD_Connection* connection, const char* url, const char* method,
                  const char* /*version*/, const char* /*uploadData*/, std::size_t* uploadSize,
                  void** perConnection) {
  const auto* routes = static_cast<const HttpRoutes*>(cls);
  // The first call only announces the request; the answer follows on the second.
  if (*perConnection == nullptr) {
    *perConnection = connection;
    return MHD_YES;
  }
  // Setting the size to 0 marks the chunk as consumed; the answer waits for the call that brings
  // no more data.
  if (*uploadSize != 0) {
    *uploadSize = 0;  // a body is never read
    return MHD_YES;
  }
  const bool get = std::strcmp(method, MHD_HTTP_METHOD_GET) == 0;
  if (!get && std::strcmp(method, MHD_HTTP_METHOD_HEAD) != 0) {
    static const char kRefusal[] = "only GET and HEAD\n";
    MHD_Response* response = MHD_create_response_from_buffer(
        sizeof kRefusal - 1, const_cast<char*>(kRefusal), MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(response, "Allow", "GET, HEAD");
    return Queue(connection, MHD_HTTP_METHOD_NOT_ALLOWED, response);
  }
  const HttpRequest request{url, Header(connection, "Last-Event-ID")};
  // An unset stream route is tested first because calling an empty std::function throws. HEAD
  // comes this way too: the library itself leaves out the body.
  if (StreamNext next = routes->stream ? routes->stream(request) : StreamNext(); next) {
    auto* state = new StreamState{std::move(next), nullptr, 0};
    MHD_Response* response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, kStreamBlockBytes,
                                                               ReadStream, state, FreeStream);
    MHD_add_response_header(response, "Content-Type", "text/event-stream; charset=utf-8");
    return Queue(connection, MHD_HTTP_OK, response);
  }
  HttpResponse answer = routes->answer(request);
  // The body is copied because `answer` ends with this call, while the response is sent after it.
  MHD_Response* response = MHD_create_response_from_buffer(answer.body.size(), answer.body.data(),
                                                           MHD_RESPMEM_MUST_COPY);
  MHD_add_response_header(response, "Content-Type", answer.contentType.c_str());
  return Queue(connection, answer.status, response);
}

}  // namespace

// Lives on the heap so that the routes keep one address, which Answer receives as `cls` for as
// long as the daemon runs.
struct HttpServer::Daemon {
  HttpRoutes routes;
  MHD_Daemon* daemon = nullptr;
};

HttpServer::HttpServer(const std::string& address, uint16_t port, HttpRoutes routes,
                       HttpLimits limits)
    : daemon_(std::make_unique<Daemon>()) {
  daemon_->routes = std::move(routes);
  // Both addresses are declared outside the branches because socketAddress points into one of them
  // until the daemon has started.
  sockaddr_in v4{};
  sockaddr_in6 v6{};
  const sockaddr* socketAddress = nullptr;
  unsigned flags = MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL;
  // Only numeric addresses pass inet_pton; a host name such as localhost fails both attempts and
  // ends in problem_.
  if (inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    socketAddress = reinterpret_cast<const sockaddr*>(&v4);
  } else if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    socketAddress = reinterpret_cast<const sockaddr*>(&v6);
    flags |= MHD_USE_IPv6;
  } else {
    problem_ = "'" + address + "' is not an IPv4 or IPv6 address";
    return;
  }
  daemon_->daemon = MHD_start_daemon(
      flags, port, nullptr, nullptr, Answer, &daemon_->routes, MHD_OPTION_SOCK_ADDR, socketAddress,
      MHD_OPTION_CONNECTION_LIMIT, limits.connections, MHD_OPTION_CONNECTION_TIMEOUT,
      limits.idleSeconds, MHD_OPTION_THREAD_STACK_SIZE, kThreadStackBytes, MHD_OPTION_END);
  if (daemon_->daemon == nullptr) {
    problem_ = "cannot listen on " + address + " port " + std::to_string(port) + ": " +
               std::strerror(errno);
    return;
  }
  // With port 0 the system picks the port, so the bound one is asked for.
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_->daemon, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info != nullptr ? info->port : port;
}

HttpServer::~HttpServer() {
  Stop();
}

void HttpServer::Stop() {
  // Lets Stop run again from the destructor, or after a failed start.
  if (daemon_->daemon == nullptr) return;
  MHD_stop_daemon(daemon_->daemon);
  daemon_->daemon = nullptr;
}

}  // namespace kal::platform::web
