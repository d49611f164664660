/*
 * Maps a file name's extension to its Content-Type value and a hint whether to try gzip. The
 * static site asks once per file it loads and compresses only where the hint is true, so the table
 * decides how a response is labelled and whether it can have a gzip form.
 */
#include "server/web/content_types.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace bp::server {

ContentType contentTypeOf(const std::filesystem::path& file) {
    // Built on the first call and only read afterwards, so concurrent calls can share it. Keys are
    // lower case with their dot, as the lookup below produces them.
    static const std::map<std::string, ContentType> kByExtension{
        {".html", {"text/html; charset=utf-8", true}},
        {".js", {"text/javascript; charset=utf-8", true}},
        {".mjs", {"text/javascript; charset=utf-8", true}},
        {".css", {"text/css; charset=utf-8", true}},
        {".json", {"application/json", true}},
        {".map", {"application/json", true}},
        {".webmanifest", {"application/manifest+json", true}},
        {".txt", {"text/plain; charset=utf-8", true}},
        {".svg", {"image/svg+xml", true}},
        {".wasm", {"application/wasm", true}},
        {".data", {"application/octet-stream", true}},
        {".ttf", {"font/ttf", true}},
        {".otf", {"font/otf", true}},
        {".ttc", {"font/collection", true}},
        {".woff", {"font/woff", false}},
        {".woff2", {"font/woff2", false}},
        {".png", {"image/png", false}},
        {".jpg", {"image/jpeg", false}},
        {".jpeg", {"image/jpeg", false}},
        {".webp", {"image/webp", false}},
        {".gif", {"image/gif", false}},
        {".ico", {"image/x-icon", false}},
        {".wav", {"audio/wav", true}},
        {".ogg", {"audio/ogg", false}},
        {".mp3", {"audio/mpeg", false}},
    };
    // Only the last extension counts: "app.js.map" gives ".map", and a name without a dot gives an
    // empty string, which finds nothing.
    std::string extension = file.extension().string();
    // Lower-cased so that "LOGO.PNG" finds ".png". The unsigned char parameter matters:
    // std::tolower is undefined for negative values other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto found = kByExtension.find(extension);
    return found != kByExtension.end() ? found->second : ContentType{"application/octet-stream", false};
}

}  // namespace bp::server
