#pragma once
// How the link logs in to the NATS server and checks it (the options nats.c takes for it),
// and what the server's refusals mean for the operator.
#include <nats/nats.h>

#include <string>
#include <string_view>

#include "platform/net/nats_station_link.h"

namespace kal::platform {

// A kept connection tries the server again this often while it is away.
inline constexpr int kNatsReconnectWaitMs = 250;
inline constexpr int kNatsConnectTimeoutMs = 1000;

// The timing of a connection kept for the whole run: reconnecting for ever, a network that
// silently went away noticed after two unanswered pings.
void ApplyKeptConnection(natsOptions* options);

// The login and TLS of the access on the options; `urls` as the link's. False (with nats.c's
// last error) when nats.c refuses them.
bool ApplyAccess(natsOptions* options, const std::string& urls, const NatsAccess& access);

// Connects with the options. A credentials login the server refused is tried again at once a
// few times: nats.c (3.4) leaves out the signature of the server's nonce when its first byte
// is zero, one login in 256, and the next connection brings another nonce.
natsStatus ConnectLoggingIn(natsConnection** connection, natsOptions* options,
                            const NatsAccess& access);

// What a server's refusal of the connection means for the operator, short enough for the
// notice line, after the link's name ("NET: ..."); empty when the server is only not there
// (or not answering). caOption: the option that names the CA file.
std::string ConnectRefusal(natsStatus status, const NatsAccess& access,
                           std::string_view link = "NET", std::string_view caOption = "--net-ca");

// The subject of a publication nats.c reports as not permitted ('Permissions Violation for
// Publish to "SUBJECT"'); empty for any other report.
std::string DeniedSubject(std::string_view report);

}  // namespace kal::platform
