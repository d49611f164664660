// Passwords found where libpq takes them: the URL's user information and its query string.
#include "server/storage/database_url.h"

#include <vector>

namespace bp::server {

namespace {

constexpr const char* kMask = "***";

struct Span {
    std::size_t start;
    std::size_t length;
};

// Where the URL's passwords are, in order.
std::vector<Span> passwordSpans(const std::string& url) {
    std::vector<Span> spans;
    const std::size_t scheme = url.find("://");
    if (scheme != std::string::npos) {
        const std::size_t authority = scheme + 3;
        const std::size_t end = url.find_first_of("/?", authority);
        const std::size_t at = url.rfind('@', end == std::string::npos ? std::string::npos : end);
        if (at != std::string::npos && at >= authority) {
            const std::size_t colon = url.find(':', authority);
            if (colon != std::string::npos && colon < at) spans.push_back({colon + 1, at - colon - 1});
        }
    }
    const std::size_t query = url.find('?');
    for (std::size_t at = query; at != std::string::npos && at < url.size(); at = url.find('&', at + 1)) {
        const std::size_t name = at + 1;
        if (url.compare(name, 9, "password=") == 0) {
            const std::size_t value = name + 9;
            const std::size_t end = url.find('&', value);
            spans.push_back({value, (end == std::string::npos ? url.size() : end) - value});
        }
    }
    return spans;
}

void replaceAll(std::string& text, const std::string& what, const std::string& with) {
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

}  // namespace

std::string redactedDatabaseUrl(const std::string& url) {
    std::string out = url;
    const auto spans = passwordSpans(url);
    for (auto it = spans.rbegin(); it != spans.rend(); ++it)
        if (it->length > 0) out.replace(it->start, it->length, kMask);
    return out;
}

std::string withoutPasswordOf(const std::string& text, const std::string& url) {
    std::string out = text;
    replaceAll(out, url, redactedDatabaseUrl(url));
    for (const auto& span : passwordSpans(url)) replaceAll(out, url.substr(span.start, span.length), kMask);
    return out;
}

}  // namespace bp::server
