// Renders pictures into the asset folder and writes the manifest of what was produced.
#pragma once

#include <filesystem>

#include "tools/artgen/picture.h"

namespace artgen {

// Draws every picture (in parallel, each on its own canvas), writes the PNG files and
// then "assets.txt" listing their relative paths in the given order.
// Throws std::runtime_error on the first file that cannot be written.
void renderAll(const PictureList& pictures, const std::filesystem::path& outDir);

}  // namespace artgen
