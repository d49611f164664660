#include "platform/backend/backend_client.h"

namespace bp {

std::string BackendError::report() const {
    std::string text = call + " failed\n";
    if (!message.empty())
        text += message + " (" + code + ")";
    else
        text += "status " + std::to_string(status) + ", " + code;
    for (const auto& detail : details) text += "\n" + detail;
    return text;
}

}  // namespace bp
