// Lays out what a scene shows with the real fonts and finds what a player would call broken:
// a text running out of the box it stands in, a control overlapping a neighbour, a control
// sitting on its panel's border.
#pragma once

#include <string>
#include <vector>

#include "platform/sdl/font_cache.h"
#include "platform/ui/buttons.h"
#include "platform/ui/scene.h"

namespace bp::testing {

class LayoutCheck {
public:
    explicit LayoutCheck(sdl::FontCache& fonts) : fonts_(fonts) {}

    // One line per fault, naming the nodes by their paths.
    std::vector<std::string> faults(const ui::Scene& scene, const ui::Buttons& buttons);

private:
    sdl::FontCache& fonts_;
};

}  // namespace bp::testing
