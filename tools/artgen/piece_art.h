// The Bobblepip pieces: a rabbit-shaped rice ball wearing its kind's topping, richer per rank.
#pragma once

#include <cairo.h>

#include <vector>

#include "tools/artgen/kinds_table.h"
#include "tools/artgen/picture.h"

namespace artgen {

constexpr int kRankCount = 6;
constexpr int kPieceCanvasPixels = 256;

// Share of the canvas the figure fills at a rank: grows from 0.68 to 0.96.
double figureScale(int rank);

// Draws the piece centred in a square of `size` user units at the current origin.
void drawPiece(cairo_t* cr, const KindRow& kind, int rank, double size);

// "pieces/piece_K_R.png" for every kind and rank.
PictureList piecePictures(const std::vector<KindRow>& kinds);

}  // namespace artgen
