// The board controller's reading of a press and release: how far sideways makes a flick.
#pragma once

#include "board/rules/puzzle.h"

namespace bp {

inline constexpr int kFlickThresholdPixels = 30;

// Horizontal press-to-release distance to a flick: > 30 px right is Up, < -30 px is Down.
constexpr rules::Swipe classifyFlick(float dxPixels) {
    if (dxPixels > kFlickThresholdPixels) return rules::Swipe::Up;
    if (dxPixels < -kFlickThresholdPixels) return rules::Swipe::Down;
    return rules::Swipe::Touch;
}

}  // namespace bp
