// Every sound the game plays, by resource path ("SE/…", "BGM/…"), with how to make it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/soundgen/signal.h"

namespace soundgen {

struct Asset {
    std::string path;  // resource path without extension
    std::function<Sound()> render;
};

std::vector<Asset> assetTable();

// Where a resource path's file lives under the asset folder.
std::filesystem::path assetFile(const std::filesystem::path& root, const std::string& path);

}  // namespace soundgen
