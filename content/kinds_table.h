// data/kinds.tsv, read by the game and by the art generator: one row per sushi kind, 0 to 7
// in order, with the key that names its topping and its two theme colours.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/tsv_table.h"

namespace bp::content {

struct HexColour {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct KindRow {
    int kind = 0;
    std::string key;  // romanised name, selects the topping drawing
    HexColour tema;   // light pastel: next-piece plate and book entry card
    HexColour sub;    // deeper shade: the small plate under a book entry
};

// Every kind's row, or nullopt with the fault: a missing column, a cell that is no number,
// an empty key, a colour that is not #RRGGBB, kinds out of order or not all eight.
std::optional<std::vector<KindRow>> parseKindsTable(const std::string& text, const std::string& sourceName,
                                                    TableFault& fault);
std::optional<std::vector<KindRow>> loadKindsTable(const std::filesystem::path& file, TableFault& fault);

}  // namespace bp::content
