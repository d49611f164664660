// The music: title theme, puzzle loop and result jingle, written as scores for the band.
#pragma once

#include <string_view>
#include <vector>

#include "tools/soundgen/arrangement.h"

namespace soundgen {

struct MusicRecipe {
    std::string_view name;  // the file name under BGM/
    Song (*compose)();
};

const std::vector<MusicRecipe>& musicTable();

}  // namespace soundgen
