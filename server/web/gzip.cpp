/*
 * Compresses a whole buffer into one gzip member with zlib and decides from an Accept-Encoding
 * value whether a client takes that form. The two are independent: compression happens when a file
 * is loaded, the header check on each request that has a gzip form to offer. The parsing helpers
 * work on views into the caller's text and copy nothing.
 */
#include "server/web/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace bp::server {
namespace {

// zlib reads 15 as the window's size in bits; the added 16 selects the gzip wrapper instead of its
// own.
constexpr int kGzipWindowBits = 15 + 16;  // 32 KiB window, gzip header and trailer
constexpr int kMemoryLevel = 9;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "q=0", "q=0.0", "q=0.000" refuse; anything else (or no q) accepts.
bool refusedByQuality(std::string_view parameters) {
    // The first q parameter decides. "q=0.5" accepts because the 5 is neither a zero nor a dot,
    // and an empty "q=" accepts too.
    while (!parameters.empty()) {
        const std::size_t semicolon = parameters.find(';');
        const std::string_view parameter = trimmed(parameters.substr(0, semicolon));
        if (parameter.size() >= 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=') {
            const std::string_view value = parameter.substr(2);
            return !value.empty() && value.find_first_not_of("0.") == std::string_view::npos;
        }
        if (semicolon == std::string_view::npos) break;
        parameters.remove_prefix(semicolon + 1);
    }
    return false;
}

}  // namespace

std::optional<std::string> gzipCompress(std::string_view data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // deflateBound needs the initialised stream, since the bound depends on its settings. With
    // that much room a single deflate call with Z_FINISH can complete, so there is no output loop.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    // Cuts the buffer from the bound to the bytes written. The stream is then released before the
    // result is checked, so the failure path frees it as well.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

bool acceptsGzip(std::string_view acceptEncoding) {
    // Empty means not mentioned, which differs from refused. A repeated coding overwrites the
    // earlier answer.
    std::optional<bool> gzip, any;
    while (!acceptEncoding.empty()) {
        const std::size_t comma = acceptEncoding.find(',');
        const std::string_view item = acceptEncoding.substr(0, comma);
        const std::size_t semicolon = item.find(';');
        const std::string_view coding = trimmed(item.substr(0, semicolon));
        const bool accepted = semicolon == std::string_view::npos || !refusedByQuality(item.substr(semicolon + 1));
        if (equalsIgnoringCase(coding, "gzip") || equalsIgnoringCase(coding, "x-gzip")) gzip = accepted;
        if (coding == "*") any = accepted;
        if (comma == std::string_view::npos) break;
        acceptEncoding.remove_prefix(comma + 1);
    }
    // An explicit gzip entry outranks "*" in either order: "gzip;q=0, *" gives false, "br, *"
    // gives true, and an empty header gives false.
    return gzip.value_or(any.value_or(false));
}

}  // namespace bp::server
