// The per-thread request deadline.
#include "server/storage/deadline.h"

#include <algorithm>

namespace bp::server {

namespace {
thread_local std::optional<SteadyTime> requestDeadline;
}  // namespace

RequestDeadline::RequestDeadline(SteadyTime at) : previous_(requestDeadline) {
    // A nested scope can shorten the time but not extend it: 5 s asked for inside a scope with 2 s
    // left gives 2 s.
    requestDeadline = previous_ ? std::min(*previous_, at) : at;
}

// Scopes must end in reverse order, on the thread that opened them.
RequestDeadline::~RequestDeadline() { requestDeadline = previous_; }

std::optional<SteadyTime> RequestDeadline::current() { return requestDeadline; }

SteadyTime operationDeadline(std::chrono::milliseconds budget) {
    const SteadyTime own = std::chrono::steady_clock::now() + budget;
    return requestDeadline ? std::min(*requestDeadline, own) : own;
}

}  // namespace bp::server
