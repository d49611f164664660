// One secret per deployment. The database records a fingerprint of the secret it was first
// started with (a keyed hash, never the secret); an instance with another secret refuses to
// start and changes nothing, unless it names the recorded secret as its previous one: then it
// rotates, re-keying every custom-ID hash in one transaction, and tickets of the previous
// secret stay valid for the rotation window.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/core/clock.h"
#include "server/service/credentials.h"
#include "server/storage/storage.h"

namespace bp::server {

struct SecretSettings {
    std::string secret;
    std::optional<std::string> previous;  // the secret to rotate from
    std::chrono::seconds rotationWindow{24 * 3600};
};

// The keys to serve with, or nullopt with the reason (naming the fix) in `error`.
std::optional<SecretKeys> establishSecret(Storage& storage, const SecretSettings& settings, UtcTime now, std::string& error);

}  // namespace bp::server
