// Placeholder until the file serving lands: the folder is checked, every request is 404.
#include "server/web/static_site.h"

#include <system_error>

namespace bp::server {

struct StaticSite::Files {
    std::filesystem::path root;
};

StaticSite::StaticSite(std::unique_ptr<Files> files) : files_(std::move(files)) {}
StaticSite::~StaticSite() = default;

std::unique_ptr<StaticSite> StaticSite::open(const std::filesystem::path& root, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
        error = "web root is not a folder: " + root.string();
        return nullptr;
    }
    return std::unique_ptr<StaticSite>(new StaticSite(std::make_unique<Files>(Files{std::filesystem::canonical(root, ec)})));
}

StaticAnswer StaticSite::answer(const StaticRequest&) const { return {}; }

}  // namespace bp::server
