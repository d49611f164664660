// A text notation for boards in tests: rows from the top separated by "/", cells "kind:rank"
// or "." for empty, e.g. "0:0 . / 0:1 1:0" is a 2x2 active area.
#pragma once

#include <string>
#include <string_view>

#include "board/rules/puzzle.h"

namespace bp::rules::test {

// Sets the active area to the notation's size and creates its pieces row by row.
void fillBoard(Board& board, std::string_view text);
Board makeBoard(std::string_view text);
// The active area in the same notation; an exiting piece still on its cell shows rank 6.
std::string renderBoard(const Board& board);

}  // namespace bp::rules::test
