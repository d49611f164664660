// Prefix matching on the addresses' bytes, the same for both families.
#include "server/core/ip_network.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

namespace bp::server {

namespace {

using boost::asio::ip::address;

std::array<unsigned char, 16> bytesOf(const address& ip, std::size_t& length) {
    std::array<unsigned char, 16> bytes{};
    if (ip.is_v4()) {
        const auto v4 = ip.to_v4().to_bytes();
        std::copy(v4.begin(), v4.end(), bytes.begin());
        length = v4.size();
    } else {
        bytes = ip.to_v6().to_bytes();
        length = bytes.size();
    }
    return bytes;
}

}  // namespace

std::optional<address> parseIpAddress(std::string_view text) {
    boost::system::error_code error;
    auto parsed = boost::asio::ip::make_address(std::string(text), error);
    if (error) return std::nullopt;
    if (parsed.is_v6() && parsed.to_v6().is_v4_mapped())
        parsed = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, parsed.to_v6());
    return parsed;
}

std::optional<IpNetwork> IpNetwork::parse(std::string_view text) {
    const auto slash = text.find('/');
    const auto base = parseIpAddress(text.substr(0, slash));
    if (!base) return std::nullopt;
    const unsigned bits = base->is_v4() ? 32 : 128;
    if (slash == std::string_view::npos) return IpNetwork(*base, bits);
    const std::string_view digits = text.substr(slash + 1);
    unsigned prefixLength = 0;
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), prefixLength);
    if (digits.empty() || failure != std::errc() || end != digits.data() + digits.size() || prefixLength > bits)
        return std::nullopt;
    return IpNetwork(*base, prefixLength);
}

bool IpNetwork::contains(const address& ip) const {
    if (ip.is_v4() != base_.is_v4()) return false;
    std::size_t length = 0;
    const auto wanted = bytesOf(base_, length);
    const auto given = bytesOf(ip, length);
    for (unsigned bit = 0; bit < prefixLength_; bit += 8) {
        const unsigned taken = std::min(8u, prefixLength_ - bit);
        const auto mask = static_cast<unsigned char>(0xFF << (8 - taken));
        if ((wanted[bit / 8] & mask) != (given[bit / 8] & mask)) return false;
    }
    return true;
}

}  // namespace bp::server
