// Everything keyed by the server secret: custom-ID hashes and session tickets. A ticket is
// random bytes plus a MAC, so a forged one is refused before any database read; the database
// stores only a hash of the random part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/clock.h"

namespace bp::server {

// The keys of one deployment: its secret and what its database records about earlier ones.
struct SecretKeys {
    // A deployment whose secret never changed.
    SecretKeys(std::string current) : secret(current), idKey(std::move(current)) {}

    std::string secret;         // signs new tickets
    std::string idKey;          // inner key of the custom-ID hashes: the deployment's first secret
    int generation = 0;         // rotations so far; from 1 on, hashes are also encrypted under `secret`
    std::optional<std::string> previousSecret;  // the secret rotated from, whose tickets stay valid...
    UtcTime previousUntil{};                    // ...until then
};

class Credentials {
public:
    explicit Credentials(SecretKeys keys) : keys_(std::move(keys)) {}
    explicit Credentials(std::string secret) : keys_(std::move(secret)) {}

    // What the database stores for a custom ID under these keys.
    std::string customIdHash(std::string_view customId) const;

    struct IssuedTicket {
        std::string ticket;      // handed to the client
        std::string storageKey;  // kept in the database
    };
    IssuedTicket issueTicket() const;

    struct VerifiedTicket {
        std::string storageKey;
        std::optional<UtcTime> acceptedUntil;  // signed with the previous secret: its window's end
    };
    // A well-formed ticket with a valid MAC of the secret, or of the previous secret before its
    // window ends; nullopt otherwise.
    std::optional<VerifiedTicket> verifyTicket(std::string_view ticket, UtcTime now) const;
    // The storage key of a ticket that verifyTicket accepts.
    std::optional<std::string> ticketStorageKey(std::string_view ticket, UtcTime now = {}) const;

    // The ticket of an "Authorization: Bearer <ticket>" header value.
    static std::optional<std::string_view> bearerTicket(std::string_view header);

    // A keyed hash that tells secrets apart without revealing them.
    static std::string fingerprint(std::string_view secret);
    // The custom-ID hash `stored` of generation `generation` under `from`, re-keyed for `to`.
    static std::string rekeyedHash(std::string_view stored, int generation, std::string_view from, std::string_view to);
    // The inner key sealed under `secret`, and opened again (nullopt with another secret).
    static std::string sealIdKey(std::string_view secret, std::string_view idKey);
    static std::optional<std::string> openIdKey(std::string_view secret, std::string_view sealed);

    const SecretKeys& keys() const { return keys_; }

private:
    std::optional<std::string> verifiedRandom(std::string_view ticket, std::string_view secret) const;

    SecretKeys keys_;
};

}  // namespace bp::server
