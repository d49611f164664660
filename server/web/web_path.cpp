#include "server/web/web_path.h"

#include <optional>
#include <string>

#include "content/utf8.h"
#include "content/display_name.h"
#include "server/core/percent_encoding.h"

namespace bp::server {
namespace {

bool hasControlCharacter(std::u32string_view text) {
    for (const char32_t c : text)
        if (content::isControlCharacter(c)) return true;
    return false;
}

}  // namespace

std::variant<std::filesystem::path, int> resolveWebPath(std::string_view target) {
    target = target.substr(0, target.find_first_of("?#"));
    // Only origin-form targets name a file; "*", absolute URLs and bare names do not.
    if (target.empty() || target.front() != '/') return 400;
    // An escape spends three bytes on one, so anything over 3072 bytes must decode to more than
    // 1024; such a target gets 404 undecoded, even if badly encoded.
    if (target.size() > kMaxWebPathBytes * 3) return 404;
    const auto decoded = percentDecoded(target);
    if (!decoded) return 400;
    const auto characters = content::decodeUtf8(*decoded);
    if (!characters || hasControlCharacter(*characters)) return 400;
    if (decoded->size() > kMaxWebPathBytes) return 404;
    if (*decoded == "/") return std::filesystem::path("index.html");

    std::filesystem::path relative;
    std::string_view rest = std::string_view(*decoded).substr(1);
    // A trailing slash leaves an empty last segment, so "/a/" ends in 404.
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        // Empty, dot and hidden names, and Windows separators, never name a file of the build.
        if (segment.empty() || segment.front() == '.' || segment.find('\\') != std::string_view::npos ||
            segment.find(':') != std::string_view::npos || segment.size() > kMaxWebNameBytes)
            return 404;
        relative /= std::string(segment);
        if (slash == std::string_view::npos) break;
        rest = rest.substr(slash + 1);
    }
    return relative;
}

}  // namespace bp::server
