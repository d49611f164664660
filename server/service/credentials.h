// Everything keyed by the server secret: custom-ID hashes and session tickets. A ticket is
// random bytes plus a MAC, so a forged one is refused before any database read; the database
// stores only a hash of the random part.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bp::server {

class Credentials {
public:
    explicit Credentials(std::string secret) : secret_(std::move(secret)) {}

    std::string customIdHash(std::string_view customId) const;

    struct IssuedTicket {
        std::string ticket;      // handed to the client
        std::string storageKey;  // kept in the database
    };
    IssuedTicket issueTicket() const;

    // The storage key of a well-formed ticket with a valid MAC; nullopt otherwise.
    std::optional<std::string> ticketStorageKey(std::string_view ticket) const;

    // The ticket of an "Authorization: Bearer <ticket>" header value.
    static std::optional<std::string_view> bearerTicket(std::string_view header);

private:
    std::string mac(std::string_view random) const;

    std::string secret_;
};

}  // namespace bp::server
