// One record per answered request, for the operator's log.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace bp::server {

struct RequestRecord {
    std::string method;
    std::string path;  // control characters escaped, cut to a readable length
    int status = 0;
    std::chrono::microseconds duration{0};
};

using RequestLogSink = std::function<void(const RequestRecord&)>;

}  // namespace bp::server
