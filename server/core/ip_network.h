// IP addresses and networks as settings name them ("10.0.0.7", "10.0.0.0/8", "fd00::/8"); an
// IPv4 address mapped into IPv6 (as a dual-stack socket reports one) counts as the IPv4 address.
#pragma once

#include <boost/asio/ip/address.hpp>

#include <optional>
#include <string_view>

namespace bp::server {

// The address written in `text`, IPv4-mapped IPv6 addresses as IPv4; nullopt when it is none.
std::optional<boost::asio::ip::address> parseIpAddress(std::string_view text);

class IpNetwork {
public:
    // "ADDRESS" (that address alone) or "ADDRESS/PREFIX-LENGTH"; nullopt when malformed.
    static std::optional<IpNetwork> parse(std::string_view text);

    bool contains(const boost::asio::ip::address& address) const;

private:
    IpNetwork(boost::asio::ip::address base, unsigned prefixLength) : base_(base), prefixLength_(prefixLength) {}

    boost::asio::ip::address base_;
    unsigned prefixLength_;
};

}  // namespace bp::server
