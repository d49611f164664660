// A 720x1280 mock screen for the developer preview: the interface background, nine-sliced
// frames at the borders the game slices them with, labelled buttons, sliders, the dimmer
// and the menu bar; plus a labelled sheet of chosen pictures.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "tools/artgen/paint.h"
#include "tools/artgen/preview_screen.h"

namespace artgen {

class MockScreen {
public:
    static constexpr int kWidth = 720;
    static constexpr int kHeight = 1280;

    // Starts from the interface background, or from `background` when given.
    explicit MockScreen(const std::filesystem::path& assetDir, const std::string& background = "ui/background.png");

    PreviewScreen& screen() { return screen_; }

    // Throws std::runtime_error for a picture that is not a sliced frame.
    void sliced(const std::string& path, double x, double y, double w, double h, const Rgb& tint = {1, 1, 1});
    void button(const std::string& path, const std::string& text, double x, double y, double w, double h);
    void slider(double x, double y, double w, double value);
    void dim(double alpha);
    void tabBar(int selected);

    void write(const std::filesystem::path& file) const { canvas_.writePng(file); }

private:
    Canvas canvas_;
    PreviewScreen screen_;
};

// Every picture of "assets.txt" that `shown` keeps, at its logical size where it fits a
// cell, on a mid tone so white glyphs and soft shadows both show.
void writePictureSheet(const std::filesystem::path& assetDir, const std::filesystem::path& file,
                       const std::function<bool(const std::string&)>& shown);

}  // namespace artgen
