// HMAC-SHA-256 with domain-separated inputs for the two uses of the secret.
#include "server/service/credentials.h"

#include <cctype>

#include "server/core/crypto.h"

namespace bp::server {

namespace {
constexpr std::size_t kRandomBytes = 24;
constexpr std::size_t kMacBytes = 16;
constexpr std::size_t kTicketChars = (kRandomBytes + kMacBytes) * 4 / 3 + 1;  // unpadded base64url of 40 bytes
}  // namespace

std::string Credentials::customIdHash(std::string_view customId) const {
    return hmacSha256(secret_, "custom-id:" + std::string(customId));
}

std::string Credentials::mac(std::string_view random) const {
    return hmacSha256(secret_, "ticket:" + std::string(random)).substr(0, kMacBytes);
}

Credentials::IssuedTicket Credentials::issueTicket() const {
    const std::string random = secureRandomBytes(kRandomBytes);
    return {base64UrlEncode(random + mac(random)), sha256(random)};
}

std::optional<std::string> Credentials::ticketStorageKey(std::string_view ticket) const {
    if (ticket.size() != kTicketChars) return std::nullopt;
    const auto bytes = base64UrlDecode(ticket);
    if (!bytes || bytes->size() != kRandomBytes + kMacBytes) return std::nullopt;
    const std::string_view random(bytes->data(), kRandomBytes);
    const std::string_view given(bytes->data() + kRandomBytes, kMacBytes);
    if (!constantTimeEqual(mac(random), given)) return std::nullopt;
    return sha256(random);
}

std::optional<std::string_view> Credentials::bearerTicket(std::string_view header) {
    constexpr std::string_view kScheme = "bearer ";
    if (header.size() <= kScheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) return std::nullopt;
    return header.substr(kScheme.size());
}

}  // namespace bp::server
