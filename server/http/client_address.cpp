// Hops are read right to left; an entry that is no address ends the walk at the last proxy
// that recorded it, whose own address stands for the client then.
#include "server/http/client_address.h"

#include <algorithm>

namespace bp::server {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The comma-separated entries of every line, nearest hop last.
std::vector<std::string_view> hops(const std::vector<std::string_view>& lines) {
    std::vector<std::string_view> entries;
    for (std::string_view line : lines) {
        while (true) {
            const auto comma = line.find(',');
            if (const auto entry = trimmed(line.substr(0, comma)); !entry.empty()) entries.push_back(entry);
            if (comma == std::string_view::npos) break;
            line.remove_prefix(comma + 1);
        }
    }
    return entries;
}

}  // namespace

bool ClientAddress::trusted(const boost::asio::ip::address& address) const {
    return std::any_of(trustedProxies_.begin(), trustedProxies_.end(),
                       [&](const IpNetwork& network) { return network.contains(address); });
}

std::string ClientAddress::of(std::string_view peer, const std::vector<std::string_view>& forwardedFor) const {
    auto client = parseIpAddress(peer);
    if (!client) return std::string(peer);
    const auto entries = hops(forwardedFor);
    for (auto hop = entries.rbegin(); hop != entries.rend() && trusted(*client); ++hop) {
        const auto recorded = parseIpAddress(*hop);
        if (!recorded) break;
        client = recorded;
    }
    return client->to_string();
}

}  // namespace bp::server
