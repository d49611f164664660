// Watches the bytes of a request's header as they arrive, before the parser sees them, for the
// size limits: the request line (414), one header line and all header lines together (431).
#pragma once

#include <cstddef>
#include <string_view>

#include "server/http/http_limits.h"

namespace bp::server {

class HeaderGuard {
public:
    enum class Verdict { NeedMore, Complete, RequestLineTooLong, HeaderTooLarge };

    explicit HeaderGuard(const HttpLimits& limits) : limits_(limits) {}

    // `received` is everything of this request so far (it only grows between calls); scanning
    // goes on where the previous call stopped.
    Verdict scan(std::string_view received);
    void reset() {
        scanned_ = lineStart_ = headerBytes_ = 0;
        inRequestLine_ = true;
    }

private:
    const HttpLimits& limits_;
    std::size_t scanned_ = 0;
    std::size_t lineStart_ = 0;
    std::size_t headerBytes_ = 0;
    bool inRequestLine_ = true;
};

}  // namespace bp::server
