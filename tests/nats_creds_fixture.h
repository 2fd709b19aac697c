#pragma once
// Test helper for NATS credentials files: a throw-away operator, one account with JetStream
// and a user per station, made at test time (ed25519 keys and signatures by openssl, the
// keys and the JWTs encoded here as NATS encodes them), for a nats-server in operator mode.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nats_access_fixture.h"

namespace kal::test {

inline std::string ReadAllBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The bytes as characters of `width` bits each, taken from the alphabet, without padding
// (RFC 4648's base32 and base64url).
inline std::string EncodeBits(const std::string& bytes, const char* alphabet, int width) {
  const uint32_t mask = (1u << width) - 1;
  std::string text;
  uint32_t buffer = 0;
  int bits = 0;
  for (unsigned char byte : bytes) {
    buffer = (buffer << 8) | byte;
    bits += 8;
    while (bits >= width) {
      text += alphabet[(buffer >> (bits - width)) & mask];
      bits -= width;
    }
  }
  if (bits > 0) text += alphabet[(buffer << (width - bits)) & mask];
  return text;
}

// Base32, as nkeys are written.
inline std::string Base32(const std::string& bytes) {
  return EncodeBits(bytes, "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", 5);
}

inline std::string Base64Url(const std::string& bytes) {
  return EncodeBits(bytes, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", 6);
}

// The nkey checksum: CRC-16/XMODEM, appended low byte first.
inline std::string WithChecksum(std::string bytes) {
  uint16_t crc = 0;
  for (unsigned char byte : bytes) {
    crc = static_cast<uint16_t>(crc ^ (byte << 8));
    for (int i = 0; i < 8; ++i) {
      crc = static_cast<uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  bytes += static_cast<char>(crc & 0xff);
  bytes += static_cast<char>(crc >> 8);
  return bytes;
}

// One ed25519 key pair: its PEM file for signing, its public key and seed as nkeys.
struct NKey {
  std::filesystem::path pem;
  std::string publicKey, seed;
};

// The nkey kinds' first bytes: operator 'O', account 'A', user 'U'; a seed's 'S'.
inline constexpr uint8_t kOperatorKey = 14 << 3, kAccountKey = 0, kUserKey = 20 << 3,
                         kSeedKey = 18 << 3;

inline bool MakeNKey(const std::filesystem::path& dir, const std::string& name, uint8_t kind,
                     NKey& key) {
  const std::string pem = (dir / (name + ".pem")).string(),
                    log = " 2>>'" + (dir / "openssl.log").string() + "'";
  if (std::system(("openssl genpkey -algorithm ed25519 -out '" + pem + "'" + log).c_str()) != 0 ||
      std::system(
          ("openssl pkey -in '" + pem + "' -outform DER -out '" + pem + ".key'" + log).c_str()) !=
          0 ||
      std::system(
          ("openssl pkey -in '" + pem + "' -pubout -outform DER -out '" + pem + ".pub'" + log)
              .c_str()) != 0) {
    return false;
  }
  const std::string secret = ReadAllBytes(pem + ".key"), open = ReadAllBytes(pem + ".pub");
  if (secret.size() < 32 || open.size() < 32) return false;
  key.pem = pem;
  key.publicKey =
      Base32(WithChecksum(std::string(1, static_cast<char>(kind)) + open.substr(open.size() - 32)));
  std::string seed;
  seed += static_cast<char>(kSeedKey | (kind >> 5));
  seed += static_cast<char>((kind & 31) << 3);
  key.seed = Base32(WithChecksum(seed + secret.substr(secret.size() - 32)));
  return true;
}

// A JWT of the claims, signed by the issuer's key; empty when openssl failed.
inline std::string SignedJwt(const std::filesystem::path& dir, const NKey& issuer,
                             const std::string& claims) {
  const std::string signedPart =
      Base64Url(R"({"typ":"JWT","alg":"ed25519-nkey"})") + "." + Base64Url(claims);
  const std::filesystem::path message = dir / "message", signature = dir / "signature";
  std::ofstream(message, std::ios::binary | std::ios::trunc) << signedPart;
  const std::string command = "openssl pkeyutl -sign -rawin -inkey '" + issuer.pem.string() +
                              "' -in '" + message.string() + "' -out '" + signature.string() +
                              "' 2>>'" + (dir / "openssl.log").string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  return signedPart + "." + Base64Url(ReadAllBytes(signature));
}

// A JSON list of strings.
inline std::string JsonList(const std::vector<std::string>& items) {
  std::string list = "[";
  for (const std::string& item : items) list += (list.size() > 1 ? ",\"" : "\"") + item + "\"";
  return list + "]";
}

// An operator with one account that may use JetStream, and a credentials file per station
// whose user has the rights of StationUserRights; the server configuration's lines for them.
struct OperatorSetup {
  std::string serverLines;
  std::vector<std::filesystem::path> creds;  // in the order of the stations given
};

inline bool MakeOperatorSetup(const std::filesystem::path& dir, const std::string& bucket,
                              const std::vector<std::string>& stations, OperatorSetup& setup) {
  std::filesystem::create_directories(dir);
  NKey op, account, system;
  if (!MakeNKey(dir, "operator", kOperatorKey, op) ||
      !MakeNKey(dir, "account", kAccountKey, account) ||
      !MakeNKey(dir, "system", kAccountKey, system)) {
    return false;
  }
  // JetStream needs the server's own system account.
  const std::string systemJwt = SignedJwt(
      dir, op,
      R"({"jti":"kalderon-test-system","iat":1700000000,"iss":")" + op.publicKey +
          R"(","name":"SYS","sub":")" + system.publicKey +
          R"(","nats":{"limits":{"subs":-1,"data":-1,"payload":-1,"imports":-1,"exports":-1,)"
          R"("wildcards":true,"conn":-1,"leaf":-1},"type":"account","version":2}})");
  const std::string operatorJwt =
      SignedJwt(dir, op,
                R"({"jti":"kalderon-test-operator","iat":1700000000,"iss":")" + op.publicKey +
                    R"(","name":"test operator","sub":")" + op.publicKey +
                    R"(","nats":{"type":"operator","version":2}})");
  const std::string accountJwt = SignedJwt(
      dir, op,
      R"({"jti":"kalderon-test-account","iat":1700000000,"iss":")" + op.publicKey +
          R"(","name":"station","sub":")" + account.publicKey +
          R"(","nats":{"limits":{"subs":-1,"data":-1,"payload":-1,"imports":-1,"exports":-1,)"
          R"("wildcards":true,"conn":-1,"leaf":-1,"mem_storage":-1,"disk_storage":-1,)"
          R"("streams":-1,"consumer":-1},"type":"account","version":2}})");
  if (operatorJwt.empty() || accountJwt.empty() || systemJwt.empty()) return false;
  std::ofstream(dir / "operator.jwt") << operatorJwt;
  setup.serverLines = "operator: \"" + (dir / "operator.jwt").string() +
                      "\"\nsystem_account: " + system.publicKey +
                      "\nresolver: MEMORY\nresolver_preload: { " + account.publicKey + ": \"" +
                      accountJwt + "\", " + system.publicKey + ": \"" + systemJwt + "\" }\n";
  setup.creds.clear();
  for (const std::string& station : stations) {
    NKey user;
    if (!MakeNKey(dir, "user" + station, kUserKey, user)) return false;
    const StationRights rights = StationUserRights(bucket, station);
    const std::string userJwt =
        SignedJwt(dir, account,
                  R"({"jti":"kalderon-test-user-)" + station + R"(","iat":1700000000,"iss":")" +
                      account.publicKey + R"(","name":"station )" + station + R"(","sub":")" +
                      user.publicKey + R"(","nats":{"pub":{"allow":)" + JsonList(rights.publish) +
                      R"(},"sub":{"allow":)" + JsonList(rights.subscribe) +
                      R"(},"subs":-1,"data":-1,"payload":-1,"type":"user","version":2}})");
    if (userJwt.empty()) return false;
    setup.creds.push_back(WriteFileWithMode(dir / ("station" + station + ".creds"),
                                            "-----BEGIN NATS USER JWT-----\n" + userJwt +
                                                "\n------END NATS USER JWT------\n\n"
                                                "-----BEGIN USER NKEY SEED-----\n" +
                                                user.seed + "\n------END USER NKEY SEED------\n",
                                            0600));
  }
  return true;
}

}  // namespace kal::test
