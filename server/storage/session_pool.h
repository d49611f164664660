// A bounded pool of database sessions shared by the request threads; sessions are made on
// demand up to the limit and a broken one is dropped instead of returned.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace bp::server {

template <class Session>
class SessionPool {
public:
    using Factory = std::function<std::unique_ptr<Session>()>;

    SessionPool(std::size_t limit, Factory factory) : limit_(limit < 1 ? 1 : limit), factory_(std::move(factory)) {}

    class Lease {
    public:
        Lease(SessionPool& pool, std::unique_ptr<Session> session) : pool_(pool), session_(std::move(session)) {}
        ~Lease() { pool_.giveBack(std::move(session_), healthy_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        Session& operator*() { return *session_; }
        Session* operator->() { return session_.get(); }
        void markBroken() { healthy_ = false; }

    private:
        SessionPool& pool_;
        std::unique_ptr<Session> session_;
        bool healthy_ = true;
    };

    Lease acquire() {
        {
            std::unique_lock lock(mutex_);
            available_.wait(lock, [&] { return !idle_.empty() || created_ < limit_; });
            if (!idle_.empty()) {
                auto session = std::move(idle_.back());
                idle_.pop_back();
                return Lease(*this, std::move(session));
            }
            ++created_;
        }
        try {
            return Lease(*this, factory_());
        } catch (...) {
            giveBack(nullptr, false);
            throw;
        }
    }

private:
    void giveBack(std::unique_ptr<Session> session, bool healthy) {
        {
            std::lock_guard lock(mutex_);
            if (session && healthy) {
                idle_.push_back(std::move(session));
            } else {
                --created_;
            }
        }
        available_.notify_one();
    }

    std::size_t limit_;
    Factory factory_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Session>> idle_;
    std::size_t created_ = 0;
};

}  // namespace bp::server
