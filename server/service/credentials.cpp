// HMAC-SHA-256 with domain-separated inputs for each use of the secret. Custom-ID hashes are
// HMAC(first secret, id); after a rotation they are also encrypted, block by block, under a key
// of the current secret, which a rotation can undo and redo without knowing any custom ID.
#include "server/service/credentials.h"

#include <cctype>

#include "server/core/crypto.h"

namespace bp::server {

namespace {
constexpr std::size_t kRandomBytes = 24;
constexpr std::size_t kMacBytes = 16;
// 40 bytes are 13 groups of 3, giving 52 characters, and one byte left over giving 2: 54. The
// integer division yields 160 / 3 = 53, plus 1.
constexpr std::size_t kTicketChars = (kRandomBytes + kMacBytes) * 4 / 3 + 1;  // unpadded base64url of 40 bytes

std::string mac(std::string_view secret, std::string_view random) {
    return hmacSha256(secret, "ticket:" + std::string(random)).substr(0, kMacBytes);
}

std::string outerKey(std::string_view secret) { return hmacSha256(secret, "custom-id outer key"); }
std::string sealKey(std::string_view secret) { return hmacSha256(secret, "custom-id key seal"); }
}  // namespace

std::string Credentials::customIdHash(std::string_view customId) const {
    const std::string inner = hmacSha256(keys_.idKey, "custom-id:" + std::string(customId));
    // Has to match what rekeyedHash writes during a rotation, or stored accounts would no longer
    // be found by their custom ID.
    return keys_.generation == 0 ? inner : aes256EncryptBlocks(outerKey(keys_.secret), inner);
}

Credentials::IssuedTicket Credentials::issueTicket() const {
    const std::string random = secureRandomBytes(kRandomBytes);
    // The storage key covers the random part alone, not the secret or the MAC, so a ticket issued
    // before a rotation still maps to the same stored key.
    return {base64UrlEncode(random + mac(keys_.secret, random)), sha256(random)};
}

std::optional<std::string> Credentials::verifiedRandom(std::string_view ticket, std::string_view secret) const {
    if (ticket.size() != kTicketChars) return std::nullopt;
    const auto bytes = base64UrlDecode(ticket);
    if (!bytes || bytes->size() != kRandomBytes + kMacBytes) return std::nullopt;
    const std::string_view random(bytes->data(), kRandomBytes);
    const std::string_view given(bytes->data() + kRandomBytes, kMacBytes);
    if (!constantTimeEqual(mac(secret, random), given)) return std::nullopt;
    return std::string(random);
}

std::optional<std::string> Credentials::ticketStorageKey(std::string_view ticket, UtcTime now) const {
    auto random = verifiedRandom(ticket, keys_.secret);
    // The previous secret is tried only when the current one does not fit; at previousUntil itself
    // its tickets are already refused.
    if (!random && keys_.previousSecret && now < keys_.previousUntil) random = verifiedRandom(ticket, *keys_.previousSecret);
    if (!random) return std::nullopt;
    return sha256(*random);
}

std::optional<std::string_view> Credentials::bearerTicket(std::string_view header) {
    constexpr std::string_view kScheme = "bearer ";
    // Seven characters are the scheme and its space, so a header of just that has no ticket and is
    // refused.
    if (header.size() <= kScheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) return std::nullopt;
    // The view points into `header`, whose characters must outlive it.
    return header.substr(kScheme.size());
}

std::string Credentials::fingerprint(std::string_view secret) { return toHex(hmacSha256(secret, "secret fingerprint")); }

std::string Credentials::rekeyedHash(std::string_view stored, int generation, std::string_view from, std::string_view to) {
    // Generation 0 hashes were never encrypted, so `from` is unused for them. For later ones the
    // old layer is taken off before the new one goes on, so there is one layer however many
    // rotations happened.
    const std::string inner = generation == 0 ? std::string(stored) : aes256DecryptBlocks(outerKey(from), stored);
    return aes256EncryptBlocks(outerKey(to), inner);
}

std::string Credentials::sealIdKey(std::string_view secret, std::string_view idKey) {
    return sealWithKey(sealKey(secret), idKey);
}

std::optional<std::string> Credentials::openIdKey(std::string_view secret, std::string_view sealed) {
    return openWithKey(sealKey(secret), sealed);
}

}  // namespace bp::server
