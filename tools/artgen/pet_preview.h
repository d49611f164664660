// Developer preview of the pet mode: the pet in every mood and skin, a mock pet room and a
// mock sushi book, composed from the generated pictures the way the game layers them.
#pragma once

#include <filesystem>

namespace artgen {

// Reads pictures from assetDir; writes "pet_sheet.png", "pet_room.png" and "book.png"
// into previewDir.
void writePetPreviews(const std::filesystem::path& assetDir, const std::filesystem::path& previewDir);

}  // namespace artgen
