// The sushi toppings that sit on a Bobblepip's head, one drawing per kind.
// All coordinates are in the piece's 100-unit design box (see piece_art.h).
#pragma once

#include <cairo.h>

#include <string_view>

namespace artgen {

struct Topping {
    std::string_view key;         // matches the key column of the kinds table
    void (*shape)(cairo_t* cr);   // silhouette only, for the shadow it casts on the rice
    void (*paint)(cairo_t* cr);   // full drawing with shading and outline
    double crownBaseY;            // top edge of the topping, where the top-rank crown sits
};

// Throws std::runtime_error for a key no topping is drawn for.
const Topping& toppingFor(std::string_view key);

}  // namespace artgen
