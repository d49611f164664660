// The time by which the request being served on this thread must be answered. Storage calls
// give up with StorageError (503) when it passes instead of waiting on a database that hangs.
#pragma once

#include <chrono>
#include <optional>

namespace bp::server {

using SteadyTime = std::chrono::steady_clock::time_point;

// Sets the deadline of this thread's request while it lives; scopes nest (the earlier wins).
class RequestDeadline {
public:
    explicit RequestDeadline(SteadyTime at);
    ~RequestDeadline();
    RequestDeadline(const RequestDeadline&) = delete;
    RequestDeadline& operator=(const RequestDeadline&) = delete;

    static std::optional<SteadyTime> current();

private:
    std::optional<SteadyTime> previous_;
};

// When a storage operation must give up: the request's deadline, and at most `budget` from now
// (the budget alone outside a request, e.g. for tools).
SteadyTime operationDeadline(std::chrono::milliseconds budget);

}  // namespace bp::server
