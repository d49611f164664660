// Developer preview: composes mock screens from the generated pictures, tinted the way
// the game tints them, plus contact sheets, for judging the art in context.
#pragma once

#include <filesystem>
#include <vector>

#include "tools/artgen/kinds_table.h"

namespace artgen {

// Reads pictures from assetDir and writes "screen.png", "pieces.png" and the shell
// previews (shell_preview.h) into previewDir.
void writePreview(const std::filesystem::path& assetDir, const std::filesystem::path& previewDir,
                  const std::vector<KindRow>& kinds);

}  // namespace artgen
