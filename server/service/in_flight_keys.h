// Idempotency keys whose first request is still running in this process; a repeat that
// arrives meanwhile is told so instead of waiting.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace bp::server {

class InFlightKeys {
public:
    class Claim {
    public:
        Claim(InFlightKeys* owner, std::string key) : owner_(owner), key_(std::move(key)) {}
        ~Claim() {
            if (owner_) owner_->release(key_);
        }
        Claim(Claim&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)), key_(std::move(other.key_)) {}
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        Claim& operator=(Claim&&) = delete;

        bool held() const { return owner_ != nullptr; }

    private:
        InFlightKeys* owner_;
        std::string key_;
    };

    // Held while the returned claim lives; not held when another claim has the key.
    Claim claim(const std::string& key);

private:
    void release(const std::string& key);

    std::mutex mutex_;
    std::set<std::string> keys_;
};

}  // namespace bp::server
