// Shell mock screens. Borders passed to drawSliced come from the frame table, so the mock
// slices exactly as the game is told to.
#include "tools/artgen/shell_preview.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/artgen/frame_art.h"
#include "tools/artgen/picture.h"
#include "tools/artgen/preview_screen.h"

namespace artgen {

namespace {

constexpr int kScreenWidth = 720;
constexpr int kScreenHeight = 1280;
const Rgb kTextBrown = hex(0x7a4a2a);
const Rgb kWhite{1, 1, 1};

int borderOf(const std::string& path) {
    for (const SlicedFrame& frame : slicedFrames()) {
        if (path == frame.path) return frame.border;
    }
    throw std::runtime_error(path + " is not a sliced frame");
}

class ShellMock {
public:
    explicit ShellMock(const std::filesystem::path& assetDir)
        : canvas_(kScreenWidth, kScreenHeight), screen_(assetDir, canvas_) {
        screen_.draw("ui/background.png", 0, 0, kScreenWidth, kScreenHeight);
    }

    PreviewScreen& screen() { return screen_; }

    void sliced(const std::string& path, double x, double y, double w, double h) {
        screen_.drawSliced(path, x, y, w, h, borderOf(path));
    }

    void button(const std::string& path, const std::string& text, double x, double y, double w, double h) {
        sliced(path, x, y, w, h);
        const bool primary = path == "ui/button_primary.png";
        screen_.label(text, x + w / 2, y + h * 0.56 + 6, 30, primary ? kWhite : kTextBrown);
    }

    void slider(double x, double y, double w, double value) {
        sliced("ui/slider_track.png", x, y, w, 24);
        sliced("ui/slider_fill.png", x, y, std::max(24.0, w * value), 24);
        screen_.draw("ui/slider_knob.png", x + w * value - 28, y - 16, 56, 56);
    }

    void dim(double alpha) { screen_.draw("ui/shade.png", 0, 0, kScreenWidth, kScreenHeight, {0.2, 0.1, 0.1}, alpha); }

    void tabBar(int selected) {
        screen_.draw("ui/tab_bar.png", 0, kScreenHeight - 130, 720, 130);
        const char* icons[] = {"ui/tab_puzzle.png", "ui/tab_pet.png", "ui/tab_settings.png", "ui/tab_credits.png"};
        for (int i = 0; i < 4; ++i) {
            const double cx = 90 + i * 180, cy = kScreenHeight - 62;
            if (i == selected) screen_.draw("ui/tab_selected.png", cx - 55, cy - 55, 110, 110, hex(0xffd3de));
            screen_.draw(icons[i], cx - 40, cy - 40, 80, 80, i == selected ? hex(0xff7d9e) : hex(0xd2b49c));
        }
    }

    void write(const std::filesystem::path& file) const { canvas_.writePng(file); }

private:
    Canvas canvas_;
    PreviewScreen screen_;
};

void writeTitle(const std::filesystem::path& assetDir, const std::filesystem::path& file) {
    ShellMock mock(assetDir);
    PreviewScreen& s = mock.screen();
    s.draw("ui/share.png", 548, 36, 64, 64);
    s.draw("ui/language.png", 626, 36, 64, 64);
    s.draw("ui/title_logo_ja.png", 80, 170, 560, 260);
    s.draw(PreviewScreen::piece(3, 2), 250, 470, 220, 220);
    mock.button("ui/button_primary.png", "スタート", 170, 760, 380, 116);
    mock.button("ui/button.png", "ずかん", 200, 900, 320, 92);
    mock.tabBar(0);
    mock.write(file);
}

void writeSettings(const std::filesystem::path& assetDir, const std::filesystem::path& file) {
    ShellMock mock(assetDir);
    PreviewScreen& s = mock.screen();
    mock.sliced("ui/panel.png", 40, 80, 640, 1000);
    s.draw("ui/close.png", 618, 62, 64, 64);
    s.label("せってい", 360, 170, 44, kTextBrown);
    s.label("なまえ", 150, 250, 26, kTextBrown);
    mock.sliced("ui/input_field.png", 100, 266, 520, 76);
    s.label("ぴっぷ", 360, 316, 30, hex(0x5a3a3a));
    s.label("BGM", 140, 420, 26, kTextBrown);
    mock.slider(200, 400, 400, 0.7);
    s.label("SE", 140, 500, 26, kTextBrown);
    mock.slider(200, 480, 400, 0.35);
    s.draw("ui/language.png", 110, 560, 64, 64);
    s.label("日本語", 360, 604, 30, kTextBrown);
    mock.button("ui/button.png", "キャンセル", 100, 900, 240, 90);
    mock.button("ui/button_primary.png", "けってい", 380, 900, 240, 90);
    mock.tabBar(2);
    mock.write(file);
}

void writePopup(const std::filesystem::path& assetDir, const std::filesystem::path& file) {
    ShellMock mock(assetDir);
    PreviewScreen& s = mock.screen();
    s.draw("ui/title_logo_en.png", 80, 60, 560, 260);
    mock.tabBar(3);
    mock.dim(0.45);
    mock.sliced("ui/panel.png", 60, 300, 600, 700);
    s.draw("ui/close.png", 598, 282, 64, 64);
    s.label("ランキング", 360, 384, 40, kTextBrown);
    const char* names[] = {"もちこ", "Pip", "しゃり丸", "たまご"};
    for (int i = 0; i < 4; ++i) {
        const double y = 420 + i * 96;
        s.draw("ui/crown_" + std::to_string(i + 1) + ".png", 100, y + 10, 72, 56);
        s.label(names[i], 300, y + 52, 30, kTextBrown);
        s.label(std::to_string(48000 - i * 7350) + "分", 520, y + 52, 30, hex(0xd9617c));
    }
    for (int i = 0; i < 4; ++i) s.draw("ui/slot_empty.png", 110 + i * 130, 820, 100, 110);
    s.draw("ui/spinner.png", 312, 1080, 96, 96);
    mock.write(file);
}

void writeLoading(const std::filesystem::path& assetDir, const std::filesystem::path& file) {
    ShellMock mock(assetDir);
    PreviewScreen& s = mock.screen();
    s.draw("ui/title_logo_ko.png", 80, 200, 560, 260);
    s.draw("ui/loading_bunny.png", 250, 560, 220, 220);
    mock.slider(160, 900, 400, 0.62);
    s.label("Loading", 360, 980, 30, kTextBrown);
    s.draw("ui/game_skipdash.png", 180, 1060, 160, 160);
    s.draw("ui/game_tumblebox.png", 380, 1060, 160, 160);
    s.draw("ui/link.png", 300, 1180, 48, 48);
    mock.write(file);
}

std::vector<std::string> interfacePictures(const std::filesystem::path& assetDir) {
    std::ifstream manifest(assetDir / "assets.txt");
    if (!manifest) throw std::runtime_error("cannot read " + (assetDir / "assets.txt").string());
    std::vector<std::string> paths;
    for (std::string line; std::getline(manifest, line);) {
        if (line.rfind("ui/", 0) == 0) paths.push_back(line);
    }
    return paths;
}

// Every interface picture at its logical size where it fits a cell, on a mid tone so
// white glyphs and soft shadows both show.
void writeSheet(const std::filesystem::path& assetDir, const std::filesystem::path& file) {
    const std::vector<std::string> paths = interfacePictures(assetDir);
    const int columns = 6, cellWidth = 300, cellHeight = 300;
    const int rows = static_cast<int>((paths.size() + columns - 1) / columns);
    Canvas canvas(columns * cellWidth, rows * cellHeight);
    cairo_set_source_rgb(canvas.cr(), 0.725, 0.557, 0.533);
    cairo_paint(canvas.cr());
    PreviewScreen screen(assetDir, canvas);
    for (size_t i = 0; i < paths.size(); ++i) {
        const double x = static_cast<double>(i % columns) * cellWidth;
        const double y = static_cast<double>(i / columns) * cellHeight;
        cairo_surface_t* image = cairo_image_surface_create_from_png((assetDir / paths[i]).c_str());
        const double w = cairo_image_surface_get_width(image) / static_cast<double>(kPixelsPerLogical);
        const double h = cairo_image_surface_get_height(image) / static_cast<double>(kPixelsPerLogical);
        cairo_surface_destroy(image);
        const double scale = std::min({1.0, (cellWidth - 20) / w, (cellHeight - 50) / h});
        screen.draw(paths[i], x + (cellWidth - w * scale) / 2, y + 10 + (cellHeight - 50 - h * scale) / 2, w * scale,
                    h * scale);
        screen.label(paths[i].substr(3), x + cellWidth / 2.0, y + cellHeight - 14, 18, kWhite);
    }
    canvas.writePng(file);
}

}  // namespace

void writeShellPreviews(const std::filesystem::path& assetDir, const std::filesystem::path& previewDir) {
    writeTitle(assetDir, previewDir / "title.png");
    writeSettings(assetDir, previewDir / "settings.png");
    writePopup(assetDir, previewDir / "popup.png");
    writeLoading(assetDir, previewDir / "loading.png");
    writeSheet(assetDir, previewDir / "ui.png");
}

}  // namespace artgen
