// Line by line over the header, counting each line with its line end.
#include "server/http/header_guard.h"

#include <cstring>

namespace bp::server {

HeaderGuard::Verdict HeaderGuard::scan(std::string_view received) {
    while (scanned_ < received.size()) {
        const void* found = std::memchr(received.data() + scanned_, '\n', received.size() - scanned_);
        if (!found) {
            scanned_ = received.size();
            break;
        }
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - received.data()) + 1;
        const std::size_t length = end - lineStart_;
        if (inRequestLine_) {
            if (length > limits_.maxRequestLineBytes + 2) return Verdict::RequestLineTooLong;
            inRequestLine_ = false;
        } else {
            if (length <= 2) return Verdict::Complete;  // the empty line that ends the header
            if (length > limits_.maxHeaderLineBytes + 2) return Verdict::HeaderTooLarge;
            headerBytes_ += length;
            if (headerBytes_ > limits_.maxHeaderBytes) return Verdict::HeaderTooLarge;
        }
        lineStart_ = scanned_ = end;
    }
    // A line still open is refused as soon as it is too long, without waiting for its end.
    const std::size_t open = received.size() - lineStart_;
    if (inRequestLine_) return open > limits_.maxRequestLineBytes + 2 ? Verdict::RequestLineTooLong : Verdict::NeedMore;
    if (open > limits_.maxHeaderLineBytes + 2 || headerBytes_ + open > limits_.maxHeaderBytes + 2)
        return Verdict::HeaderTooLarge;
    return Verdict::NeedMore;
}

}  // namespace bp::server
