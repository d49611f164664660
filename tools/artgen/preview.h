// Developer preview: composes a mock game screen from the generated pictures, tinted the way
// the game tints them, plus a contact sheet of all pieces, for judging the art in context.
#pragma once

#include <filesystem>
#include <vector>

#include "tools/artgen/kinds_table.h"

namespace artgen {

// Reads pictures from assetDir and writes "screen.png" and "pieces.png" into previewDir.
void writePreview(const std::filesystem::path& assetDir, const std::filesystem::path& previewDir,
                  const std::vector<KindRow>& kinds);

}  // namespace artgen
