#pragma once
// Test helpers for the station's logins and TLS: a nats-server started from a configuration
// file in which each station's user may write only its own keys, a throw-away CA and server
// certificate made with openssl at test time, and password files. Nothing here is secret
// beyond the test's own directory.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nats_server_program.h"
#include "rigctld_process.h"

namespace kal::test {

// One station's login: its ID (whose keys it may write) and its user's name and password.
struct StationUser {
  std::string station, user, password;
};

// The rights of one station's user in the contest's bucket: it writes only its own keys and
// the plain subjects it sends from, asks JetStream only about the bucket, and reads the whole
// bucket and every station's plain subjects. The same configuration stands in
// docs/station-network.md.
struct StationRights {
  std::vector<std::string> publish, subscribe;
};

inline StationRights StationUserRights(const std::string& bucket, const std::string& station) {
  const std::string stream = "KV_" + bucket;
  return {{"$KV." + bucket + "." + station + ".>", "kalderon." + bucket + ".*." + station,
           "$JS.API.INFO", "$JS.API.STREAM.NAMES", "$JS.API.STREAM.INFO." + stream,
           "$JS.API.STREAM.CREATE." + stream, "$JS.API.CONSUMER.CREATE." + stream,
           "$JS.API.CONSUMER.CREATE." + stream + ".>", "$JS.API.CONSUMER.DELETE." + stream + ".>",
           "$JS.API.DIRECT.GET." + stream + ".>", "$JS.API.STREAM.MSG.GET." + stream,
           "$JS.FC." + stream + ".>", "_INBOX.>"},
          {"kalderon." + bucket + ".>", "_INBOX.>"}};
}

// The same as a user's permissions in the server's configuration file.
inline std::string StationPermissions(const std::string& bucket, const std::string& station) {
  const StationRights rights = StationUserRights(bucket, station);
  auto list = [](const std::vector<std::string>& subjects) {
    std::string text;
    for (const std::string& subject : subjects)
      text += (text.empty() ? "\"" : ", \"") + subject + "\"";
    return "[" + text + "]";
  };
  return "permissions: { publish: { allow: " + list(rights.publish) +
         " }, subscribe: { allow: " + list(rights.subscribe) + " } }";
}

// The certificates of a TLS test: a CA and a server certificate it signed for localhost and
// 127.0.0.1, a second CA that signed nothing here, and a certificate the first CA signed for
// 127.0.0.1 and another host name only.
struct TestCertificates {
  std::filesystem::path ca, serverCert, serverKey, otherCa, elsewhereCert, elsewhereKey;
};

// Makes them with openssl in `dir`; false when openssl failed (its messages in dir/openssl.log).
inline bool MakeTestCertificates(const std::filesystem::path& dir, TestCertificates& made) {
  std::filesystem::create_directories(dir);
  const std::string d = dir.string(), log = " >>'" + d + "/openssl.log' 2>&1";
  const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  std::ofstream(dir / "server.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
  std::ofstream(dir / "elsewhere.ext") << "subjectAltName=DNS:elsewhere.example,IP:127.0.0.1\n";
  const std::vector<std::string> commands = {
      "openssl req -x509" + key + " -keyout '" + d + "/ca.key' -out '" + d +
          "/ca.pem' -days 2 -subj /CN=kalderon-test-ca" + log,
      "openssl req -x509" + key + " -keyout '" + d + "/other.key' -out '" + d +
          "/other.pem' -days 2 -subj /CN=kalderon-other-ca" + log,
      "openssl req" + key + " -keyout '" + d + "/server.key' -out '" + d +
          "/server.csr' -subj /CN=localhost" + log,
      "openssl x509 -req -in '" + d + "/server.csr' -CA '" + d + "/ca.pem' -CAkey '" + d +
          "/ca.key' -CAcreateserial -days 2 -extfile '" + d + "/server.ext' -out '" + d +
          "/server.pem'" + log,
      "openssl req" + key + " -keyout '" + d + "/elsewhere.key' -out '" + d +
          "/elsewhere.csr' -subj /CN=elsewhere.example" + log,
      "openssl x509 -req -in '" + d + "/elsewhere.csr' -CA '" + d + "/ca.pem' -CAkey '" + d +
          "/ca.key' -CAcreateserial -days 2 -extfile '" + d + "/elsewhere.ext' -out '" + d +
          "/elsewhere.pem'" + log,
  };
  for (const std::string& command : commands) {
    if (std::system(command.c_str()) != 0) return false;
  }
  made = {dir / "ca.pem",    dir / "server.pem",    dir / "server.key",
          dir / "other.pem", dir / "elsewhere.pem", dir / "elsewhere.key"};
  return true;
}

// A file with the given bytes and permissions.
inline std::filesystem::path WriteFileWithMode(const std::filesystem::path& path,
                                               const std::string& bytes, mode_t mode) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  chmod(path.c_str(), mode);
  return path;
}

// A nats-server with JetStream from a configuration file: the users of the stations given
// (none: anybody may connect), TLS when certificates are given (with the certificate for
// the other host name when `elsewhere`), and more lines of configuration when given.
class ConfiguredNatsServer {
 public:
  ConfiguredNatsServer(const std::filesystem::path& dir, const std::string& bucket,
                       const std::vector<StationUser>& users, const TestCertificates* tls = nullptr,
                       bool elsewhere = false, const std::string& moreLines = "")
      : port_(FreeLoopbackPort()), dir_(dir) {
    std::filesystem::create_directories(dir_);
    std::ofstream config(dir_ / "server.conf");
    config << "host: 127.0.0.1\nport: " << port_ << "\n"
           << "jetstream { store_dir: \"" << (dir_ / "store").string() << "\" }\n";
    if (tls != nullptr) {
      config << "tls { cert_file: \"" << (elsewhere ? tls->elsewhereCert : tls->serverCert).string()
             << "\", key_file: \"" << (elsewhere ? tls->elsewhereKey : tls->serverKey).string()
             << "\" }\n";
    }
    config << moreLines;
    if (!users.empty()) {
      config << "authorization {\n  users = [\n";
      for (const StationUser& u : users) {
        config << "    { user: \"" << u.user << "\", password: \"" << u.password << "\", "
               << StationPermissions(bucket, u.station) << " }\n";
      }
      config << "  ]\n}\n";
    }
    config.close();
    Start();
  }
  ~ConfiguredNatsServer() { Stop(); }
  ConfiguredNatsServer(const ConfiguredNatsServer&) = delete;
  ConfiguredNatsServer& operator=(const ConfiguredNatsServer&) = delete;

  std::string Url(const std::string& host = "127.0.0.1") const {
    return "nats://" + host + ":" + std::to_string(port_);
  }
  // What the server logged (its refusals among it).
  std::string Log() const {
    std::ifstream in(dir_ / "server.log");
    return {std::istreambuf_iterator<char>(in), {}};
  }
  bool Start() {
    if (pid_ > 0) return true;
    const std::string config = (dir_ / "server.conf").string(),
                      log = (dir_ / "server.log").string(), program = NatsServerProgram();
    pid_ = fork();
    if (pid_ == 0) {
      execl(program.c_str(), "nats-server", "-c", config.c_str(), "-l", log.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    return WaitListening(pid_, port_);
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  int port_;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
};

}  // namespace kal::test
