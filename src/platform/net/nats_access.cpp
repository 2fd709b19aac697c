/*
 * Puts the login, TLS and reconnect timing on a set of nats.c options, connects with them, and
 * turns what nats.c answers into short texts for the operator. A caller creates the options,
 * applies the timing and the access, connects through ConnectLoggingIn and hands a failed status
 * to ConnectRefusal. An empty field of NatsAccess means that this part is not used. The functions
 * keep no state between calls.
 */
#include "platform/net/nats_access.h"

#include <string_view>

#include "platform/common/concat.h"

namespace kal::platform {
namespace {

// The host of nats://HOST:PORT when it is a name, for the TLS certificate to carry; empty for
// an address or several servers (the certificate is then checked against the CA only).
std::string CertificateHost(const std::string& url) {
  constexpr std::string_view kScheme = "nats://";
  if (!url.starts_with(kScheme) || url.find(',') != std::string::npos) return {};
  std::string host = url.substr(kScheme.size());
  // Cut at the last colon: alpha:4222 leaves alpha, and a host without a port stays whole.
  host = host.substr(0, host.rfind(':'));
  // A leading bracket marks an IPv6 address, digits and dots alone an IPv4 one.
  const bool address = host.empty() || host.front() == '[' ||
                       host.find_first_not_of("0123456789.") == std::string::npos;
  return address ? std::string() : host;
}

// In milliseconds: two pings in a row take 5 seconds to go out, so a silent network is not noticed
// sooner than that.
constexpr int kPingIntervalMs = 2500;
constexpr int kMaxPingsOut = 2;
// A good credentials login is refused all these times in a row once in 256 to this power.
constexpr int kCredentialsLoginTries = 4;

}  // namespace

void ApplyKeptConnection(natsOptions* options) {
  natsOptions_SetAllowReconnect(options, true);
  // -1 sets no limit on the attempts.
  natsOptions_SetMaxReconnect(options, -1);
  natsOptions_SetReconnectWait(options, kNatsReconnectWaitMs);
  natsOptions_SetPingInterval(options, kPingIntervalMs);
  natsOptions_SetMaxPingsOut(options, kMaxPingsOut);
}

// Takes the parts in turn and stops at the first one nats.c refuses. What was set before it stays,
// so options that gave false are only half set.
bool ApplyAccess(natsOptions* options, const std::string& urls, const NatsAccess& access) {
  if (!access.credsFile.empty() && natsOptions_SetUserCredentialsFromFiles(
                                       options, access.credsFile.c_str(), nullptr) != NATS_OK) {
    return false;
  }
  if (!access.user.empty() &&
      natsOptions_SetUserInfo(options, access.user.c_str(), access.password.c_str()) != NATS_OK) {
    return false;
  }
  if (!access.caFile.empty()) {
    if (natsOptions_SetSecure(options, true) != NATS_OK ||
        natsOptions_LoadCATrustedCertificates(options, access.caFile.c_str()) != NATS_OK) {
      return false;
    }
    const std::string host = CertificateHost(urls);
    if (!host.empty() && natsOptions_SetExpectedHostname(options, host.c_str()) != NATS_OK) {
      return false;
    }
  }
  return true;
}

natsStatus ConnectLoggingIn(natsConnection** connection, natsOptions* options,
                            const NatsAccess& access) {
  const int tries = access.credsFile.empty() ? 1 : kCredentialsLoginTries;
  natsStatus status = NATS_OK;
  for (int tried = 0; tried < tries; ++tried) {
    status = natsConnection_Connect(connection, options);
    // Only a refused login is worth another connection; success and every other failure end the
    // loop. Credentials that are really wrong are refused four times before the caller hears of
    // it.
    if (status != NATS_CONNECTION_AUTH_FAILED) break;
  }
  return status;
}

std::string ConnectRefusal(natsStatus status, const NatsAccess& access, std::string_view link,
                           std::string_view caOption) {
  const auto said = [&](std::string_view what) { return Concat(link, ": ", what); };
  switch (status) {
    case NATS_CONNECTION_AUTH_FAILED:
      if (!access.credsFile.empty()) return said("credentials refused");
      if (!access.user.empty()) return said("user or password refused");
      return said("server wants a login");
    case NATS_SECURE_CONNECTION_REQUIRED:
      return said(Concat("server wants TLS (", caOption, ")"));
    case NATS_SECURE_CONNECTION_WANTED:
      return said("server offers no TLS");
    case NATS_SSL_ERROR:
      // nats.c takes up the TLS a server asks for, checking it against the system's CAs.
      return access.caFile.empty() ? said(Concat("server wants TLS (", caOption, ")"))
                                   : said("server's certificate refused");
    case NATS_NOT_PERMITTED:
      return said("server refused this user");
    case NATS_ERR:
      // nats.c reads the credentials file at every connection.
      return access.credsFile.empty() ? std::string() : said("credentials file unusable");
    default:
      return {};
  }
}

std::string DeniedSubject(std::string_view report) {
  // A report with Publish to "a.b" gives a.b; without the closing quote the result is empty, not a
  // cut-off subject.
  constexpr std::string_view kPublishTo = "Publish to \"";
  const std::size_t start = report.find(kPublishTo);
  if (start == std::string_view::npos) return {};
  const std::size_t from = start + kPublishTo.size();
  const std::size_t end = report.find('"', from);
  if (end == std::string_view::npos) return {};
  return std::string(report.substr(from, end - from));
}

// Tries the CA file on options made only for this and destroyed again, without connecting. The
// result is also empty when the options cannot be created, so a NATS library that cannot be loaded
// is not reported as a bad CA file.
std::string NatsAccessProblem(const NatsAccess& access) {
  natsOptions* options = nullptr;
  if (access.caFile.empty() || natsOptions_Create(&options) != NATS_OK) return {};
  std::string problem;
  if (natsOptions_SetSecure(options, true) != NATS_OK ||
      natsOptions_LoadCATrustedCertificates(options, access.caFile.c_str()) != NATS_OK) {
    problem = "--net-ca: '" + access.caFile + "' holds no CA certificate (PEM) that can be used";
  }
  natsOptions_Destroy(options);
  return problem;
}

}  // namespace kal::platform
