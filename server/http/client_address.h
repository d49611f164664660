// Whom a request comes from, for the limits per client: the peer, or, when the peer is a trusted
// proxy, the address the proxies recorded in X-Forwarded-For. The header is read from its right
// end (what the nearest proxy added) past every trusted proxy, so a client cannot choose its
// address by sending the header itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/core/ip_network.h"

namespace bp::server {

class ClientAddress {
public:
    explicit ClientAddress(std::vector<IpNetwork> trustedProxies) : trustedProxies_(std::move(trustedProxies)) {}

    // `forwardedFor`: the values of every X-Forwarded-For header line, in the order received.
    std::string of(std::string_view peer, const std::vector<std::string_view>& forwardedFor) const;

private:
    bool trusted(const boost::asio::ip::address& address) const;

    std::vector<IpNetwork> trustedProxies_;
};

}  // namespace bp::server
