// Serves the files of one folder (the web build of the game) beside the API: GET and HEAD
// only, every path kept inside the folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bp::server {

struct StaticRequest {
    std::string_view method;          // "GET" or "HEAD"
    std::string_view target;          // the raw request target: percent-encoded path and any query
    std::string_view acceptEncoding;  // the Accept-Encoding header, "" when absent
    std::string_view ifNoneMatch;     // the If-None-Match header, "" when absent
};

struct StaticAnswer {
    // 200 or 304 carry headers and (for GET 200) a body; a HEAD 200 names the body's length in
    // a Content-Length header instead. For a status of 400 or more the front end answers with
    // the API's error body for that status and ignores the rest.
    int status = 404;
    std::vector<std::pair<std::string, std::string>> headers;  // Content-Type, ETag, Cache-Control, ...
    std::shared_ptr<const std::string> body;                    // shared: a cached file is not copied per request
};

class StaticSite {
public:
    // nullptr with the reason in `error` when `root` is not a readable folder.
    static std::unique_ptr<StaticSite> open(const std::filesystem::path& root, std::string& error);
    ~StaticSite();
    StaticSite(const StaticSite&) = delete;
    StaticSite& operator=(const StaticSite&) = delete;

    // Safe to call from several threads at once.
    StaticAnswer answer(const StaticRequest& request) const;

private:
    struct Files;
    explicit StaticSite(std::unique_ptr<Files> files);
    std::unique_ptr<Files> files_;
};

}  // namespace bp::server
