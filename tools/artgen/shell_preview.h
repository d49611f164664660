// Developer preview of the application shell: mock title, settings, popup and loading
// screens built from the generated pictures, and a labelled sheet of every interface picture.
#pragma once

#include <filesystem>

namespace artgen {

// Reads pictures (and "assets.txt") from assetDir; writes "title.png", "settings.png",
// "popup.png", "loading.png" and "ui.png" into previewDir.
void writeShellPreviews(const std::filesystem::path& assetDir, const std::filesystem::path& previewDir);

}  // namespace artgen
