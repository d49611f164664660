// The table of sound effects: one recipe per "SE/" name, and the finishing that levels them all
// to the same loudness.
#pragma once

#include <string_view>
#include <vector>

#include "tools/soundgen/noise.h"
#include "tools/soundgen/signal.h"

namespace soundgen {

struct EffectRecipe {
    std::string_view name;  // the file name under SE/
    Samples (*render)(Noise& noise);
};

const std::vector<EffectRecipe>& effectTable();

// Mono, seeded by the name, without DC, with soft edges, levelled to a common loudness.
Sound renderEffect(const EffectRecipe& recipe);

// A stable seed for a name, so a sound never changes when the table is reordered.
std::uint32_t seedFor(std::string_view name);

}  // namespace soundgen
