// Web addresses the game opens (credits page) and shares, from data/links.tsv.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace bp::content {

struct Links {
    std::string webSite;
    std::string skipdash;
    std::string tumblebox;
};

std::optional<Links> loadLinks(const std::filesystem::path& dataDir, std::string& error);

}  // namespace bp::content
