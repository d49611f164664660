// The set of running idempotency keys.
#include "server/service/in_flight_keys.h"

namespace bp::server {

InFlightKeys::Claim InFlightKeys::claim(const std::string& key) {
    std::lock_guard lock(mutex_);
    if (!keys_.insert(key).second) return Claim(nullptr, key);
    return Claim(this, key);
}

void InFlightKeys::release(const std::string& key) {
    std::lock_guard lock(mutex_);
    keys_.erase(key);
}

}  // namespace bp::server
