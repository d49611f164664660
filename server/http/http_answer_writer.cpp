// Answer heads with a Date header formatted once a second per thread.
#include "server/http/http_answer_writer.h"

#include <ctime>

namespace bp::server {

namespace {

// Builds the head of an answer as one string, from the status line through Date, body type and
// length and the answer's own headers to the connection choice. The Date text sits in a
// thread-local cache, so threads share nothing and need no lock. The view returned here points
// into that cache and changes with a later call on the same thread, so answerHead copies it at
// once.
std::string_view httpDate() {
    struct Cached {
        std::time_t second = 0;
        char text[40] = {};
        std::size_t length = 0;
    };
    thread_local Cached cached;
    const std::time_t now = std::time(nullptr);
    // Inequality rather than "later than", so a clock set back also renews the text.
    if (now != cached.second) {
        std::tm utc{};
        gmtime_r(&now, &utc);
        // The text is 29 characters, which fits the 40 with its terminator.
        cached.length = std::strftime(cached.text, sizeof cached.text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
        cached.second = now;
    }
    return {cached.text, cached.length};
}

}  // namespace

const char* reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // An unlisted status takes a phrase from its range: 418 gives "Bad Request", 502 "Internal
    // Server Error".
    default: return status < 400 ? "OK" : status < 500 ? "Bad Request" : "Internal Server Error";
    }
}

std::string answerHead(const HttpAnswer& answer, std::size_t bodyLength, bool close, bool keepAliveAsked) {
    std::string head;
    // An estimate, 256 bytes for two headers; a longer head only costs a reallocation.
    head.reserve(160 + answer.headers.size() * 48);
    head += "HTTP/1.1 ";
    head += std::to_string(answer.status);
    head += ' ';
    head += reasonPhrase(answer.status);
    head += "\r\nDate: ";
    head += httpDate();
    // 204 and 304 carry no body and so no length.
    if (answer.status != 204 && answer.status != 304) {
        if (!answer.contentType.empty()) {
            head += "\r\nContent-Type: ";
            head += answer.contentType;
        }
        head += "\r\nContent-Length: ";
        head += std::to_string(bodyLength);
    }
    for (const auto& [name, value] : answer.headers) {
        head += "\r\n";
        head += name;
        head += ": ";
        head += value;
    }
    // Close wins over a keep-alive request. With neither, no header is sent, since HTTP/1.1
    // connections persist by default.
    if (close)
        head += "\r\nConnection: close";
    else if (keepAliveAsked)
        head += "\r\nConnection: keep-alive";
    // The first line break ends the last header, the second is the empty line that ends the head.
    head += "\r\n\r\n";
    return head;
}

}  // namespace bp::server
