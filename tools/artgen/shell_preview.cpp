// Shell mock screens.
#include "tools/artgen/shell_preview.h"

#include <string>

#include "tools/artgen/mock_screen.h"

namespace artgen {

namespace {


// Paints four shell mock screens, then a sheet of the interface pictures. Each screen function
// builds its own MockScreen, paints through the PreviewScreen inside it and writes the file last,
// so the functions share no state and can run in any order. Within a function, call order is
// stacking order. Positions are fixed numbers laid out around x = 360.
void writeTitle(const std::filesystem::path& assetDir, const std::filesystem::path& file) {
    MockScreen mock(assetDir);
    PreviewScreen& s = mock.screen();
    s.draw("ui/share.png", 548, 36, 64, 64);
    s.draw("ui/language.png", 626, 36, 64, 64);
    s.draw("ui/title_logo_ja.png", 80, 170, 560, 260);
    // 250 + 220 / 2 = 360, the same axis as the logo and both buttons.
    s.draw(PreviewScreen::piece(3, 2), 250, 470, 220, 220);
    mock.button("ui/button_primary.png", "スタート", 170, 760, 380, 116);
    mock.button("ui/button.png", "ずかん", 200, 900, 320, 92);
    mock.tabBar(0);
    mock.write(file);
}

void writeSettings(const std::filesystem::path& assetDir, const std::filesystem::path& file) {
    MockScreen mock(assetDir);
    PreviewScreen& s = mock.screen();
    mock.sliced("ui/panel.png", 40, 80, 640, 1000);
    // Sits over the panel's corner, 2 units past its right edge at 680 and 18 above its top at 80.
    // The popup uses the same offsets.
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
    MockScreen mock(assetDir);
    PreviewScreen& s = mock.screen();
    s.draw("ui/title_logo_en.png", 80, 60, 560, 260);
    // Painted before the dimming so that it lies beneath it, like the logo; the panel and its
    // contents follow and stay on top.
    mock.tabBar(3);
    mock.dim(0.45);
    mock.sliced("ui/panel.png", 60, 300, 600, 700);
    s.draw("ui/close.png", 598, 282, 64, 64);
    s.label("ランキング", 360, 384, 40, kTextBrown);
    const char* names[] = {"もちこ", "Pip", "しゃり丸", "たまご"};
    for (int i = 0; i < 4; ++i) {
        const double y = 420 + i * 96;
        // Crown files are numbered from 1, so row 0 shows crown_1 and row 3 crown_4.
        s.draw("ui/crown_" + std::to_string(i + 1) + ".png", 100, y + 10, 72, 56);
        s.label(names[i], 300, y + 52, 30, kTextBrown);
        // Steps down by 7350 a row: 48000, 40650, 33300, 25950.
        s.label(std::to_string(48000 - i * 7350) + "分", 520, y + 52, 30, hex(0xd9617c));
    }
    for (int i = 0; i < 4; ++i) s.draw("ui/slot_empty.png", 110 + i * 130, 820, 100, 110);
    s.draw("ui/spinner.png", 312, 1080, 96, 96);
    mock.write(file);
}

void writeLoading(const std::filesystem::path& assetDir, const std::filesystem::path& file) {
    MockScreen mock(assetDir);
    PreviewScreen& s = mock.screen();
    s.draw("ui/title_logo_ko.png", 80, 200, 560, 260);
    s.draw("ui/loading_bunny.png", 250, 560, 220, 220);
    mock.slider(160, 900, 400, 0.62);
    s.label("Loading", 360, 980, 30, kTextBrown);
    // The two icons span 180 to 340 and 380 to 540, leaving 20 units on either side of x = 360.
    s.draw("ui/game_skipdash.png", 180, 1060, 160, 160);
    s.draw("ui/game_tumblebox.png", 380, 1060, 160, 160);
    s.draw("ui/link.png", 300, 1180, 48, 48);
    mock.write(file);
}

}  // namespace

void writeShellPreviews(const std::filesystem::path& assetDir, const std::filesystem::path& previewDir) {
    writeTitle(assetDir, previewDir / "title.png");
    writeSettings(assetDir, previewDir / "settings.png");
    writePopup(assetDir, previewDir / "popup.png");
    writeLoading(assetDir, previewDir / "loading.png");
    // Keeps paths that begin with "ui/". Searching backwards from position 0 can match only at the
    // start, so "pieces/ui/a.png" would not pass.
    writePictureSheet(assetDir, previewDir / "ui.png",
                      [](const std::string& path) { return path.rfind("ui/", 0) == 0; });
}

}  // namespace artgen
