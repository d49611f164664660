// The kinds table shared with the game (read by content/kinds_table), with its colours in the
// art generator's form.
#pragma once

#include <string>
#include <vector>

#include "board/rules/puzzle.h"
#include "tools/artgen/colour.h"

namespace artgen {

struct KindRow {
    int kind = 0;
    std::string key;  // romanised name, selects the topping drawing
    Rgb tema;         // light pastel: next-piece plate and book entry card
    Rgb sub;          // deeper shade: the small plate under a book entry
};

using bp::rules::kKindCount;

// Throws std::runtime_error naming the line on any malformed row.
std::vector<KindRow> parseKindsTable(const std::string& text);
std::vector<KindRow> loadKindsTable(const std::string& path);

}  // namespace artgen
