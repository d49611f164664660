// The kinds table shared with the game: one row per sushi kind with its theme colours.
#pragma once

#include <string>
#include <vector>

#include "tools/artgen/colour.h"

namespace artgen {

struct KindRow {
    int kind = 0;
    std::string key;  // romanised name, selects the topping drawing
    Rgb tema;         // light pastel: next-piece plate and book entry card
    Rgb sub;          // deeper shade: the small plate under a book entry
};

constexpr int kKindCount = 8;

// Reads the tab-separated table (header line first). Rows must be kinds 0..7 in order.
// Throws std::runtime_error naming the line on any malformed row.
std::vector<KindRow> parseKindsTable(const std::string& text);
std::vector<KindRow> loadKindsTable(const std::string& path);

}  // namespace artgen
