// Developer preview of the pet mode: the pet in every mood and skin, a mock pet room and a
// mock sushi book, composed from the generated pictures the way the game layers them.
#pragma once

#include <filesystem>
#include <vector>

#include "tools/artgen/kinds_table.h"

namespace artgen {

// Reads pictures (and "assets.txt") from assetDir; writes "pet_sheet.png", "backgrounds.png",
// "pet_room.png", "pet_lists.png", "book.png", "book_popup.png" and "pet_ui.png" into previewDir.
void writePetPreviews(const std::filesystem::path& assetDir, const std::filesystem::path& previewDir,
                      const std::vector<KindRow>& kinds);

}  // namespace artgen
