// Mock screen parts. Borders passed to drawSliced come from the frame tables, so the mock
// slices exactly as the game is told to.
#include "tools/artgen/mock_screen.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "tools/artgen/book_art.h"
#include "tools/artgen/frame_art.h"
#include "tools/artgen/pet_ui_art.h"
#include "tools/artgen/picture.h"

namespace artgen {

namespace {


// Composes mock screens and a contact sheet from pictures already written to the asset folder, so
// rendering has to come first. Screen parts go through one PreviewScreen over one canvas and are
// painted in call order, later ones on top. Slice borders are looked up by path in the three frame
// tables, and a path found in none of them throws.
int borderOf(const std::string& path) {
    for (const auto* frames : {&slicedFrames(), &petSlicedFrames(), &bookSlicedFrames()}) {
        for (const SlicedFrame& frame : *frames) {
            if (path == frame.path) return frame.border;
        }
    }
    throw std::runtime_error(path + " is not a sliced frame");
}

std::vector<std::string> listedPictures(const std::filesystem::path& assetDir,
                                        const std::function<bool(const std::string&)>& shown) {
    std::ifstream manifest(assetDir / "assets.txt");
    if (!manifest) throw std::runtime_error("cannot read " + (assetDir / "assets.txt").string());
    std::vector<std::string> paths;
    for (std::string line; std::getline(manifest, line);) {
        if (shown(line)) paths.push_back(line);
    }
    return paths;
}

}  // namespace

// screen_ is built on canvas_, so canvas_ must stay declared first in the class.
MockScreen::MockScreen(const std::filesystem::path& assetDir, const std::string& background)
    : canvas_(kWidth, kHeight), screen_(assetDir, canvas_) {
    screen_.draw(background, 0, 0, kWidth, kHeight);
}

void MockScreen::sliced(const std::string& path, double x, double y, double w, double h, const Rgb& tint) {
    screen_.drawSliced(path, x, y, w, h, borderOf(path), tint);
}

void MockScreen::button(const std::string& path, const std::string& text, double x, double y, double w, double h) {
    sliced(path, x, y, w, h);
    const bool primary = path == "ui/button_primary.png";
    screen_.label(text, x + w / 2, y + h * 0.56 + 6, 30, primary ? kWhite : kTextBrown);
}

// The value runs from 0 to 1. At 0.5 on a 400 wide track the fill is 200 wide and the 56 unit knob
// is centred on its end.
void MockScreen::slider(double x, double y, double w, double value) {
    sliced("ui/slider_track.png", x, y, w, 24);
    // Never narrower than the track is high, so a value near 0 still leaves room for the rounded
    // ends.
    sliced("ui/slider_fill.png", x, y, std::max(24.0, w * value), 24);
    screen_.draw("ui/slider_knob.png", x + w * value - 28, y - 16, 56, 56);
}

void MockScreen::dim(double alpha) { screen_.draw("ui/shade.png", 0, 0, kWidth, kHeight, {0.2, 0.1, 0.1}, alpha); }

void MockScreen::tabBar(int selected) {
    screen_.draw("ui/tab_bar.png", 0, kHeight - 130, 720, 130);
    const char* icons[] = {"ui/tab_puzzle.png", "ui/tab_pet.png", "ui/tab_settings.png", "ui/tab_credits.png"};
    for (int i = 0; i < 4; ++i) {
        // Four equal columns of 180 across the 720 width, with centres at 90, 270, 450 and 630. A
        // selected index outside 0 to 3 highlights none.
        const double cx = 90 + i * 180, cy = kHeight - 62;
        if (i == selected) screen_.draw("ui/tab_selected.png", cx - 55, cy - 55, 110, 110, hex(0xffd3de));
        screen_.draw(icons[i], cx - 40, cy - 40, 80, 80, i == selected ? hex(0xff7d9e) : hex(0xd2b49c));
    }
}

void writePictureSheet(const std::filesystem::path& assetDir, const std::filesystem::path& file,
                       const std::function<bool(const std::string&)>& shown) {
    const std::vector<std::string> paths = listedPictures(assetDir, shown);
    const int columns = 6, cellWidth = 300, cellHeight = 300;
    // Rounds up, so 13 pictures take 3 rows. With no pictures the canvas below still gets one row
    // rather than a height of zero.
    const int rows = static_cast<int>((paths.size() + columns - 1) / columns);
    Canvas canvas(columns * cellWidth, std::max(1, rows) * cellHeight);
    cairo_set_source_rgb(canvas.cr(), 0.725, 0.557, 0.533);
    cairo_paint(canvas.cr());
    PreviewScreen screen(assetDir, canvas);
    for (size_t i = 0; i < paths.size(); ++i) {
        const double x = static_cast<double>(i % columns) * cellWidth;
        const double y = static_cast<double>(i / columns) * cellHeight;
        // Loaded only to learn its pixel size, which is divided down to logical units.
        cairo_surface_t* image = cairo_image_surface_create_from_png((assetDir / paths[i]).c_str());
        const double w = cairo_image_surface_get_width(image) / static_cast<double>(kPixelsPerLogical);
        const double h = cairo_image_surface_get_height(image) / static_cast<double>(kPixelsPerLogical);
        cairo_surface_destroy(image);
        // Shrinks to the 280 x 250 space above the label but never enlarges: a 560 x 260 logo is
        // scaled by 0.5 to 280 x 130.
        const double scale = std::min({1.0, (cellWidth - 20) / w, (cellHeight - 50) / h});
        screen.draw(paths[i], x + (cellWidth - w * scale) / 2, y + 10 + (cellHeight - 50 - h * scale) / 2, w * scale,
                    h * scale);
        // Drops the folder from the label; a path without a slash is kept whole, because npos + 1
        // wraps to 0.
        screen.label(paths[i].substr(paths[i].find('/') + 1), x + cellWidth / 2.0, y + cellHeight - 14, 18, kWhite);
    }
    canvas.writePng(file);
}

}  // namespace artgen
