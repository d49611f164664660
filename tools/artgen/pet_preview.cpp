// Pet mode mock screens, layered in the draw order the pet pictures list describes.
#include "tools/artgen/pet_preview.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tools/artgen/background_art.h"
#include "tools/artgen/paint.h"
#include "tools/artgen/preview_screen.h"
#include "tools/artgen/skin_art.h"

namespace artgen {

namespace {

const Rgb kLabelInk = hex(0x7a4a3a);

enum class Mood { Calm, Angry, Normal, Glad, Eating, Happy, Sleepy };

struct PetPose {
    int level = 2;
    int skin = -1;  // none
    Mood mood = Mood::Calm;
};

std::string part(const char* name) { return std::string("pet/") + name + ".png"; }

std::string backgroundPath(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "bg/bg_%02d.png", index);
    return name;
}

std::string skinPath(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "pet/skin_%02d.png", index);
    return name;
}

// The pet in a square of `size` at (x, y), from its floor shadow to its mood marks.
void drawPet(PreviewScreen& screen, const PetPose& pose, double x, double y, double size) {
    const double unit = size / 400;
    screen.draw(part("shadow"), x + 80 * unit, y + 336 * unit, 240 * unit, 48 * unit);
    auto layer = [&](const std::string& path) { screen.draw(path, x, y, size, size); };
    if (pose.level == 1) {
        layer(part("body_1"));
        return;
    }
    layer(part("part_05_tail"));
    layer(part("part_00_ear_left"));
    layer(part("part_03_ear_right"));
    layer(part("body_2"));
    if (pose.level >= 5) layer(part("part_06_nori"));
    layer(part("part_01_eyes"));
    layer(part("part_04_mouth"));
    if (pose.mood == Mood::Eating) layer(part("mouth_eat"));
    if (pose.skin >= 0) layer(skinPath(pose.skin));
    if (pose.mood == Mood::Angry) layer(part("part_10_angry_face"));
    if (pose.mood == Mood::Happy) layer(part("part_07_eyes_happy"));
    if (pose.mood == Mood::Sleepy) layer(part("part_08_eyes_sleepy"));
    if (pose.mood == Mood::Angry) layer(part("part_09_anger_mark"));
    if (pose.mood == Mood::Normal || pose.mood == Mood::Glad) layer(part("part_11_notes"));
    if (pose.mood == Mood::Glad) layer(part("part_12_hearts"));
}

void fillBackdrop(cairo_t* cr, double w, double h) {
    cairo_rectangle(cr, 0, 0, w, h);
    fillLinear(cr, 0, 0, 0, h, {{0, hex(0xfff6ec)}, {1, hex(0xffe6d6)}});
    cairo_new_path(cr);
}

void writePetSheet(const std::filesystem::path& assetDir, const std::filesystem::path& file, int skinCount) {
    constexpr int kCell = 200, kColumns = 5;
    const std::vector<std::pair<const char*, PetPose>> poses = {
        {"level 1", {1, -1, Mood::Calm}},   {"level 2", {2, -1, Mood::Calm}},
        {"level 5", {5, -1, Mood::Calm}},   {"angry", {3, -1, Mood::Angry}},
        {"normal", {3, -1, Mood::Normal}},  {"glad", {5, -1, Mood::Glad}},
        {"eating", {2, -1, Mood::Eating}},  {"happy (7)", {2, -1, Mood::Happy}},
        {"sleepy (8)", {2, -1, Mood::Sleepy}}, {"level-up", {2, -1, Mood::Calm}},
    };
    const int cells = static_cast<int>(poses.size()) + skinCount;
    const int rows = (cells + kColumns - 1) / kColumns;
    Canvas canvas(kCell * kColumns, kCell * rows);
    fillBackdrop(canvas.cr(), canvas.width(), canvas.height());
    PreviewScreen screen(assetDir, canvas);
    auto cellAt = [&](int index, const std::string& caption, const PetPose& pose) {
        const double x = (index % kColumns) * kCell, y = (index / kColumns) * kCell;
        drawPet(screen, pose, x + 10, y + 4, kCell - 20);
        screen.label(caption, x + kCell / 2.0, y + kCell - 8, 15, kLabelInk);
    };
    for (size_t i = 0; i < poses.size(); ++i) cellAt(static_cast<int>(i), poses[i].first, poses[i].second);
    const int levelUpCell = static_cast<int>(poses.size()) - 1;
    const double lx = (levelUpCell % kColumns) * kCell, ly = (levelUpCell / kColumns) * kCell;
    screen.draw(part("levelup"), lx + 10, ly + 4, kCell - 20, kCell - 20);
    screen.draw(part("levelup_text"), lx + 20, ly + 6, 160, 48);
    for (int skin = 0; skin < skinCount; ++skin) {
        cellAt(static_cast<int>(poses.size()) + skin, "skin " + std::to_string(skin), {2 + skin % 4, skin, Mood::Calm});
    }
    canvas.writePng(file);
}

void writeBackgroundSheet(const std::filesystem::path& assetDir, const std::filesystem::path& file) {
    constexpr int kColumns = 4, kThumbW = 180, kThumbH = 320, kGap = 10;
    const int rows = (kBackgroundCount + kColumns - 1) / kColumns;
    Canvas canvas(kColumns * (kThumbW + kGap) + kGap, rows * (kThumbH + kGap) + kGap);
    fillBackdrop(canvas.cr(), canvas.width(), canvas.height());
    PreviewScreen screen(assetDir, canvas);
    for (int i = 0; i < kBackgroundCount; ++i) {
        const double x = kGap + (i % kColumns) * (kThumbW + kGap), y = kGap + (i / kColumns) * (kThumbH + kGap);
        screen.draw(backgroundPath(i), x, y, kThumbW, kThumbH);
        drawPet(screen, {2 + i % 4, -1, Mood::Calm}, x + 45, y + 150, 90);
    }
    canvas.writePng(file);
}

}  // namespace

void writePetPreviews(const std::filesystem::path& assetDir, const std::filesystem::path& previewDir) {
    writePetSheet(assetDir, previewDir / "pet_sheet.png", kSkinCount);
    writeBackgroundSheet(assetDir, previewDir / "backgrounds.png");
}

}  // namespace artgen
