// The growth table: every six sushi reached add a row or a column and release one more kind.
#include "board/rules/puzzle.h"

namespace bp::rules {
namespace {

constexpr int kUnchanged = 0;

struct GrowthRow {
    int threshold;
    int width;
    int height;
    int releasKind;
};

constexpr GrowthRow kGrowthRows[] = {
    {6, kUnchanged, 3, 2},  {12, 3, kUnchanged, 3}, {18, kUnchanged, 4, 4},
    {24, 5, kUnchanged, 5}, {30, kUnchanged, 5, 6}, {36, kUnchanged, 5, 7},
    {42, kUnchanged, kUnchanged, 8},
};

constexpr bool everyRowOnAStep() {
    for (const GrowthRow& row : kGrowthRows)
        if (row.threshold % kSushiPerGrowthRow != 0) return false;
    return true;
}
static_assert(everyRowOnAStep());

}  // namespace

GrowthState applyGrowth(int reachedCount, GrowthState current) {
    for (const GrowthRow& row : kGrowthRows) {
        if (reachedCount < row.threshold) break;
        if (row.width != kUnchanged) current.width = row.width;
        if (row.height != kUnchanged) current.height = row.height;
        current.releasKind = row.releasKind;
    }
    return current;
}

}  // namespace bp::rules
