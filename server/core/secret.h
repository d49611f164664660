// The server-side secret that keys custom-ID hashes and signs session tickets.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace bp::server {

struct SecretSources {
    std::optional<std::filesystem::path> file;  // an operator-provided file, first choice
    std::optional<std::string> value;           // e.g. from the environment
    std::filesystem::path dataDir;              // where a generated secret is kept otherwise
};

inline constexpr const char* kGeneratedSecretFile = "secret";

// Empty, short, repetitive or well-known secrets are refused with the reason.
std::optional<std::string> secretProblem(const std::string& secret);

// The secret from the first source that has one; with none, reads `<dataDir>/secret` or
// creates it (mode 0600) with 32 random bytes. nullopt with the reason in `error`; the reason
// never contains the secret.
std::optional<std::string> loadOrCreateSecret(const SecretSources& sources, std::string& error);

}  // namespace bp::server
