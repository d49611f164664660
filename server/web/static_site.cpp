// The web root's files: resolved inside the root, read once and kept with their gzip form
// and ETag until the file changes on disk.
#include "server/web/static_site.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <system_error>

#include "server/core/crypto.h"
#include "server/web/content_types.h"
#include "server/web/gzip.h"
#include "server/web/web_path.h"

namespace bp::server {
namespace {

// The build's files keep fixed names (the loader names its wasm and packed data), so none
// may be kept unasked: a new loader beside an old wasm would not start. Every use
// revalidates, a 304 without a body; the service worker makes repeat visits fast and offline.
constexpr const char* kCacheControl = "no-cache";
constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;
constexpr std::size_t kMaxCachedBytes = std::size_t{512} << 20;
constexpr std::size_t kSmallestCompressed = 256;

struct CachedFile {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    std::string mediaType;
    std::shared_ptr<const std::string> identity;
    std::shared_ptr<const std::string> gzip;  // null when it would not be smaller
    std::string etag;                         // of the identity body; the gzip body's adds "-gz"
};

std::string gzipTag(const std::string& etag) { return etag.substr(0, etag.size() - 1) + "-gz\""; }

std::optional<std::string> readWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(content).str();
}

std::shared_ptr<const CachedFile> loadFile(const std::filesystem::path& file, std::uintmax_t size,
                                           std::filesystem::file_time_type modified) {
    auto content = readWhole(file);
    if (!content) return nullptr;
    auto cached = std::make_shared<CachedFile>();
    cached->size = size;
    cached->modified = modified;
    const ContentType type = contentTypeOf(file);
    cached->mediaType = type.mediaType;
    cached->etag = "\"" + toHex(sha256(*content)).substr(0, 32) + "\"";
    if (type.compressible && content->size() >= kSmallestCompressed) {
        // Worth a Content-Encoding only when it saves at least a sixteenth.
        if (auto packed = gzipCompress(*content); packed && packed->size() < content->size() - content->size() / 16)
            cached->gzip = std::make_shared<const std::string>(std::move(*packed));
    }
    cached->identity = std::make_shared<const std::string>(std::move(*content));
    return cached;
}

bool insideRoot(const std::filesystem::path& root, const std::filesystem::path& resolved) {
    const auto [rootEnd, resolvedAt] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
    return rootEnd == root.end() && resolvedAt != resolved.end();
}

// Weak comparison, as If-None-Match asks: "W/" prefixes do not matter, "*" matches any.
bool matchesAny(std::string_view ifNoneMatch, const CachedFile& file) {
    while (!ifNoneMatch.empty()) {
        const std::size_t comma = ifNoneMatch.find(',');
        std::string_view tag = ifNoneMatch.substr(0, comma);
        while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) tag.remove_prefix(1);
        while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.remove_suffix(1);
        if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
        if (tag == "*" || tag == file.etag || (file.gzip && tag == gzipTag(file.etag))) return true;
        if (comma == std::string_view::npos) break;
        ifNoneMatch.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

struct StaticSite::Files {
    std::filesystem::path root;
    mutable std::shared_mutex mutex;
    mutable std::map<std::filesystem::path, std::shared_ptr<const CachedFile>> cache;
    mutable std::size_t cachedBytes = 0;

    // The file's current content, from the cache when it has not changed on disk.
    std::shared_ptr<const CachedFile> file(const std::filesystem::path& resolved, std::uintmax_t size,
                                           std::filesystem::file_time_type modified) const {
        {
            std::shared_lock lock(mutex);
            const auto found = cache.find(resolved);
            if (found != cache.end() && found->second->size == size && found->second->modified == modified)
                return found->second;
        }
        auto loaded = loadFile(resolved, size, modified);
        if (!loaded) return nullptr;
        std::unique_lock lock(mutex);
        auto& slot = cache[resolved];
        const std::size_t bytes = loaded->identity->size() + (loaded->gzip ? loaded->gzip->size() : 0);
        const std::size_t replaced = slot ? slot->identity->size() + (slot->gzip ? slot->gzip->size() : 0) : 0;
        if (cachedBytes - replaced + bytes <= kMaxCachedBytes) {
            cachedBytes = cachedBytes - replaced + bytes;
            slot = loaded;
        } else if (!slot) {
            cache.erase(resolved);
        }
        return loaded;
    }
};

StaticSite::StaticSite(std::unique_ptr<Files> files) : files_(std::move(files)) {}
StaticSite::~StaticSite() = default;

std::unique_ptr<StaticSite> StaticSite::open(const std::filesystem::path& root, std::string& error) {
    std::error_code ec;
    const auto canonicalRoot = std::filesystem::canonical(root, ec);
    if (ec || !std::filesystem::is_directory(canonicalRoot, ec)) {
        error = "web root is not a folder: " + root.string();
        return nullptr;
    }
    auto files = std::make_unique<Files>();
    files->root = canonicalRoot;
    return std::unique_ptr<StaticSite>(new StaticSite(std::move(files)));
}

StaticAnswer StaticSite::answer(const StaticRequest& request) const {
    StaticAnswer answer;
    if (request.method != "GET" && request.method != "HEAD") {
        answer.status = 405;
        answer.headers = {{"Allow", "GET, HEAD"}};
        return answer;
    }
    const auto relative = resolveWebPath(request.target);
    if (const int* status = std::get_if<int>(&relative)) {
        answer.status = *status;
        return answer;
    }

    // Symbolic links are followed, but what they lead to must lie inside the root.
    std::error_code ec;
    const auto resolved = std::filesystem::canonical(files_->root / std::get<std::filesystem::path>(relative), ec);
    if (ec || !insideRoot(files_->root, resolved) || !std::filesystem::is_regular_file(resolved, ec)) return {};
    const auto size = std::filesystem::file_size(resolved, ec);
    if (ec || size > kMaxFileBytes) return {};
    const auto modified = std::filesystem::last_write_time(resolved, ec);
    if (ec) return {};
    const auto file = files_->file(resolved, size, modified);
    if (!file) return {};

    const bool packed = file->gzip && acceptsGzip(request.acceptEncoding);
    answer.headers = {{"ETag", packed ? gzipTag(file->etag) : file->etag},
                      {"Cache-Control", kCacheControl},
                      {"Vary", "Accept-Encoding"}};
    if (matchesAny(request.ifNoneMatch, *file)) {
        answer.status = 304;
        return answer;
    }
    answer.status = 200;
    answer.headers.emplace_back("Content-Type", file->mediaType);
    answer.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (packed) answer.headers.emplace_back("Content-Encoding", "gzip");
    const auto& body = packed ? file->gzip : file->identity;
    if (request.method == "HEAD")
        answer.headers.emplace_back("Content-Length", std::to_string(body->size()));
    else
        answer.body = body;
    return answer;
}

}  // namespace bp::server
