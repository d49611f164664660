// The board controller's warnings about requests of the rules its own calls never make: a
// piece placed where none may go, a move toward no side. The rules engine only reports them.
#pragma once

#include "board/rules/puzzle.h"
#include "platform/core/log.h"

namespace bp {

inline void warnAboutPlacement(rules::PlacementProblem problem) {
    using enum rules::PlacementProblem;
    if (problem == OutsideActiveArea || problem == OutsideGrid)
        Log::warning("TokyoManager : 範囲外にうさぎを生成しようとしました");
    else if (problem == CellTaken)
        Log::warning("TokyoManager : 既にうさぎがいる場所に生成しようとしました");
}

// True for one of the four sides; warns for anything else.
inline bool warnUnlessSide(rules::Swipe side) {
    if (rules::isSide(side)) return true;
    Log::warning("TokyoManager : 不正な移動方向です");
    return false;
}

}  // namespace bp
