// Pet mode mock screens, layered in the draw order the pet pictures list describes.
#include "tools/artgen/pet_preview.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/artgen/background_art.h"
#include "tools/artgen/mock_screen.h"
#include "tools/artgen/paint.h"
#include "tools/artgen/piece_art.h"
#include "tools/artgen/preview_screen.h"
#include "tools/artgen/skin_art.h"

namespace artgen {

namespace {

// Composes mock screens from the finished pictures under the asset directory, so those must have
// been written before writePetPreviews runs. Each writer makes its own canvas or MockScreen,
// places pictures and labels at fixed positions and saves one image. Later draws cover earlier
// ones, so the order of calls is the stacking order. drawPet holds the pet's layer order in one
// place for the pose sheet, the background sheet and the room. The colour rows passed in are used
// by the two book screens.
const Rgb kLabelInk = hex(0x7a4a3a);

// A pose has one mood at a time. Calm adds no layer, and Glad shows the notes of Normal plus
// hearts.
enum class Mood { Calm, Angry, Normal, Glad, Eating, Happy, Sleepy };

// Brace lists in this file fill the fields in this order. At level 1 drawPet ignores skin and
// mood, and from level 5 the nori is added.
struct PetPose {
    int level = 2;
    int skin = -1;  // none
    Mood mood = Mood::Calm;
};

// Takes the bare name, without folder or extension: "shadow" gives pet/shadow.png.
std::string part(const char* name) { return std::string("pet/") + name + ".png"; }

// The index is padded to two digits, so 3 gives bg/bg_03.png. The buffer is large enough for any
// int.
std::string backgroundPath(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "bg/bg_%02d.png", index);
    return name;
}

// The small list picture of a skin; skinPath names the full-canvas layer that the pet wears.
std::string skinIconPath(int index) {
    char name[40];
    std::snprintf(name, sizeof name, "pet/skin_icon_%02d.png", index);
    return name;
}

std::string skinPath(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "pet/skin_%02d.png", index);
    return name;
}

// The pet in a square of `size` at (x, y), from its floor shadow to its mood marks.
void drawPet(PreviewScreen& screen, const PetPose& pose, double x, double y, double size) {
    // Converts pet canvas units to screen units. At size 360 a unit is 0.9, so the shadow starts
    // 72 right and 302.4 down and measures 216 by 43.2. Its middle falls on canvas point (200,
    // 360), the pet's feet.
    const double unit = size / 400;
    screen.draw(part("shadow"), x + 80 * unit, y + 336 * unit, 240 * unit, 48 * unit);
    // The layers share one rectangle because each picture covers the whole pet canvas.
    auto layer = [&](const std::string& path) { screen.draw(path, x, y, size, size); };
    // The baby body already includes its ears and face, so the grown parts would double them.
    if (pose.level == 1) {
        layer(part("body_1"));
        return;
    }
    // The tail and ears must precede the body, which covers their roots.
    layer(part("part_05_tail"));
    layer(part("part_00_ear_left"));
    layer(part("part_03_ear_right"));
    layer(part("body_2"));
    if (pose.level >= 5) layer(part("part_06_nori"));
    layer(part("part_01_eyes"));
    layer(part("part_04_mouth"));
    if (pose.mood == Mood::Eating) layer(part("mouth_eat"));
    // The skin covers the everyday face and the eating mouth. The angry, happy and sleepy faces
    // come after it, so their features stay visible on a dressed pet.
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
    // The gradient keeps the rectangle, so it is dropped here and the next drawing starts with an
    // empty path.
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
    // Rounds up so that a partly filled row still gets space: 13 cells in 5 columns give (13 + 4)
    // / 5 = 3 rows.
    const int rows = (cells + kColumns - 1) / kColumns;
    Canvas canvas(kCell * kColumns, kCell * rows);
    fillBackdrop(canvas.cr(), canvas.width(), canvas.height());
    PreviewScreen screen(assetDir, canvas);
    auto cellAt = [&](int index, const std::string& caption, const PetPose& pose) {
        // Cells fill left to right, then down. Index 7 is column 2, row 1, so its corner is (400,
        // 200).
        const double x = (index % kColumns) * kCell, y = (index / kColumns) * kCell;
        drawPet(screen, pose, x + 10, y + 4, kCell - 20);
        screen.label(caption, x + kCell / 2.0, y + kCell - 8, 15, kLabelInk);
    };
    for (size_t i = 0; i < poses.size(); ++i) cellAt(static_cast<int>(i), poses[i].first, poses[i].second);
    // Assumes the level-up pose is the last in the list; a pose added after it would receive the
    // burst instead. With ten poses this is index 9, at (800, 200).
    const int levelUpCell = static_cast<int>(poses.size()) - 1;
    const double lx = (levelUpCell % kColumns) * kCell, ly = (levelUpCell / kColumns) * kCell;
    // Uses the same 180 unit square as the pet in cellAt, so the burst stays centred on the
    // figure. Here it is drawn over the pet.
    screen.draw(part("levelup"), lx + 10, ly + 4, kCell - 20, kCell - 20);
    screen.draw(part("levelup_text"), lx + 20, ly + 6, 160, 48);
    for (int skin = 0; skin < skinCount; ++skin) {
        // Levels cycle through 2 to 5, so each fourth skin is shown together with the nori: skin 3
        // gets level 5 and skin 4 starts again at level 2.
        cellAt(static_cast<int>(poses.size()) + skin, "skin " + std::to_string(skin), {2 + skin % 4, skin, Mood::Calm});
    }
    canvas.writePng(file);
}

void writeBackgroundSheet(const std::filesystem::path& assetDir, const std::filesystem::path& file) {
    constexpr int kColumns = 4, kThumbW = 180, kThumbH = 320, kGap = 10;
    const int rows = (kBackgroundCount + kColumns - 1) / kColumns;
    // One gap more than there are columns and rows leaves an equal margin at the outer edges; the
    // width is 4 * 190 + 10 = 770.
    Canvas canvas(kColumns * (kThumbW + kGap) + kGap, rows * (kThumbH + kGap) + kGap);
    fillBackdrop(canvas.cr(), canvas.width(), canvas.height());
    PreviewScreen screen(assetDir, canvas);
    for (int i = 0; i < kBackgroundCount; ++i) {
        const double x = kGap + (i % kColumns) * (kThumbW + kGap), y = kGap + (i / kColumns) * (kThumbH + kGap);
        screen.draw(backgroundPath(i), x, y, kThumbW, kThumbH);
        // The 90 wide pet is centred in the 180 wide thumbnail by the offset of 45.
        drawPet(screen, {2 + i % 4, -1, Mood::Calm}, x + 45, y + 150, 90);
    }
    canvas.writePng(file);
}

// The pet room as the player sees it: background, status, grain card and meter, gifts,
// grains round the pet wearing a skin, a speech bubble, the room's buttons and the menu bar.
void writeRoom(const std::filesystem::path& assetDir, const std::filesystem::path& file) {
    MockScreen mock(assetDir, backgroundPath(0));
    PreviewScreen& s = mock.screen();
    s.draw(part("status_panel"), 16, 36, 440, 150);
    s.draw(part("level_badge"), 36, 58, 96, 96);
    s.label("4", 84, 122, 36, hex(0xffffff));
    s.label("もちまる", 290, 98, 30, kLabelInk);
    s.draw(part("exp_bar_frame"), 144, 116, 290, 30);
    // The factor 0.62 matches the 124/200 label below and must change with it. The full width of
    // 282 is the 290 wide frame less 4 on each side.
    s.draw(part("exp_bar_fill"), 148, 120, 282 * 0.62, 22);
    s.label("124/200", 290, 168, 18, kLabelInk);
    s.draw(part("meter_panel"), 472, 36, 232, 116);
    s.draw(part("grain_icon"), 500, 58, 44, 44);
    s.label("37/50", 612, 94, 30, kLabelInk);
    s.label("あと 42 びょう", 588, 130, 18, kLabelInk);
    s.draw(part("meter_track"), 488, 160, 200, 24);
    s.draw(part("meter_fill"), 492, 164, 192 * 0.3, 16);
    s.draw(part("gift_panel"), 496, 196, 200, 80);
    s.draw(part("gift_button"), 500, 180, 96, 96);
    s.label("×3", 636, 246, 30, hex(0xc44866));

    const double petSize = 360, petX = 180, petY = 660;
    // Drawn before the pet so that the burst glows behind it, at 70 percent strength and 20 units
    // larger on each side.
    s.draw(part("levelup"), petX - 20, petY - 20, petSize + 40, petSize + 40, {1, 1, 1}, 0.7);
    drawPet(s, {6, 13, Mood::Glad}, petX, petY, petSize);
    // Each row holds x, y, the tier that picks the picture, and the turn.
    const double grains[][4] = {{118, 930, 0, 20},  {210, 1010, 0, -50}, {560, 960, 1, 35}, {620, 1040, 0, -10},
                                {90, 1050, 2, 60},  {470, 1060, 0, 75},  {300, 1070, 3, -30}, {520, 880, 0, -70},
                                {160, 870, 4, 10},  {400, 1100, 5, 45},  {660, 910, 0, 5},   {40, 960, 0, -40}};
    for (const auto& g : grains) {
        const int tier = static_cast<int>(g[2]);
        // The size varies with position, so the scene looks irregular but is the same on each run.
        // It stays from 48 up to just under 76.8; the first grain has a remainder of 3.66 and
        // comes out at about 58.5.
        const double size = 96 * (0.5 + 0.3 * std::fmod(g[0] * 0.37 + g[1], 10.0) / 10.0);
        s.drawTurned("pet/grain_tier_" + std::to_string(tier) + ".png", g[0], g[1], size, size, g[3]);
    }
    // One tint for the bubble's rim, its tail and the text, while the bubble itself is drawn
    // without it.
    const Rgb glad{1, 0.3, 0.7};
    mock.sliced("pet/speech_bubble.png", 120, 470, 480, 110);
    mock.sliced("pet/speech_rim.png", 120, 470, 480, 110, glad);
    s.draw("pet/speech_tail.png", 336, 572, 48, 40, glad);
    s.label("もちまる「だいすき!」", 360, 538, 30, glad);
    const char* buttons[] = {"icon_skins", "icon_backgrounds", "icon_book"};
    for (int i = 0; i < 3; ++i) s.draw(part(buttons[i]), 24 + i * 104, 1036, 96, 96);
    s.draw(part("ad_button"), 580, 1020, 120, 120);
    mock.tabBar(1);
    mock.write(file);
}

// The skin list (locked ones black, the worn one framed) over the background list's
// entries (locked ones black with a padlock, the chosen one grey with its check).
void writeLists(const std::filesystem::path& assetDir, const std::filesystem::path& file) {
    MockScreen mock(assetDir);
    PreviewScreen& s = mock.screen();
    mock.sliced("ui/panel.png", 20, 20, 680, 610);
    // Indexes 9 to 11 are locked and index 4 is worn, which places its frame in the first column
    // of the second row.
    constexpr int kUnlockedSkins = 9, kWornSkin = 4;
    for (int i = 0; i < 12; ++i) {
        const double x = 52 + (i % 4) * 156, y = 44 + (i / 4) * 190;
        s.draw(part("skin_node"), x, y, 150, 150);
        const bool locked = i >= kUnlockedSkins;
        // A black tint turns the icon into a silhouette, while white leaves its colours as they
        // are.
        s.draw(skinIconPath(i), x + 6, y - 2, 138, 138, locked ? Rgb{0, 0, 0} : Rgb{1, 1, 1});
        if (i == kWornSkin) s.draw(part("skin_frame"), x, y, 150, 150);
        if (locked) s.draw(part("lock"), x + 95, y + 95, 48, 48);
    }
    mock.sliced("ui/panel.png", 20, 650, 680, 610);
    constexpr int kUnlockedBackgrounds = 5, kChosenBackground = 2;
    for (int i = 0; i < 8; ++i) {
        const double x = 50 + (i % 4) * 158, y = 684 + (i / 4) * 282;
        const bool locked = i >= kUnlockedBackgrounds;
        // Locked is tested first, so black would win over the grey of the chosen entry.
        const Rgb shade = locked ? Rgb{0, 0, 0} : i == kChosenBackground ? Rgb{0.5, 0.5, 0.5} : Rgb{1, 1, 1};
        s.draw(backgroundPath(i), x + 6, y + 6, 134, 240, shade);
        // The frame goes over the thumbnail, which is inset by 6 on each side, and so covers its
        // edges.
        s.draw(part("bg_node_frame"), x, y, 146, 252);
        if (locked) s.draw(part("lock"), x + 41, y + 94, 64, 64);
        // The check and the padlock share the centre of the frame: 41 + 64 + 41 = 146 across and
        // 94 + 64 + 94 = 252 down. They do not collide because the chosen index 2 is below the
        // first locked one, 5.
        if (i == kChosenBackground) s.draw(part("selected"), x + 41, y + 94, 64, 64);
    }
    mock.write(file);
}

// The sushi book: the page frame, the heading with its count and all 48 entries, reached
// ones in colour and the rest as black silhouettes, each on its kind's plate.
void writeBook(const std::filesystem::path& assetDir, const std::filesystem::path& file,
               const std::vector<KindRow>& kinds) {
    MockScreen mock(assetDir);
    PreviewScreen& s = mock.screen();
    mock.sliced("book/frame.png", 14, 40, 692, 1220);
    s.draw("book/heading_plate.png", 100, 54, 520, 100);
    s.label("すしずかん (29/48)", 360, 114, 32, kLabelInk);
    s.draw("ui/close.png", 632, 30, 64, 64);
    for (int i = 0; i < kKindCount * kRankCount; ++i) {
        // Splits the running index into a row for the kind and a column for the rank. The kinds
        // vector needs at least kKindCount rows, since the lookups below are not bounds checked.
        const int kind = i / kRankCount, rank = i % kRankCount;
        const double x = 44 + rank * 106, y = 166 + kind * 134;
        s.draw("book/entry_plate.png", x, y, 100, 110, kinds[static_cast<size_t>(kind)].tema);
        s.draw("book/entry_table.png", x + 8, y + 80, 84, 24, kinds[static_cast<size_t>(kind)].sub);
        // A fixed pattern that looks scattered: six of each ten consecutive entries pass. Over 48
        // entries that is 24 from the first forty and 5 from the last eight, the 29 in the
        // heading.
        const bool reached = (i * 7) % 10 < 6;
        s.draw(PreviewScreen::piece(kind, rank), x + 7, y + 2, 86, 86, reached ? Rgb{1, 1, 1} : Rgb{0, 0, 0});
    }
    mock.write(file);
}

// The sushi popup over the dimmed book: back and band in the colours of the kind below.
void writeBookPopup(const std::filesystem::path& assetDir, const std::filesystem::path& file,
                    const std::vector<KindRow>& kinds) {
    MockScreen mock(assetDir);
    PreviewScreen& s = mock.screen();
    mock.sliced("book/frame.png", 14, 40, 692, 1220);
    // Dimming comes after the book's frame and before the popup, so the popup keeps its full
    // brightness.
    mock.dim(0.45);
    mock.sliced("ui/panel.png", 60, 240, 600, 760);
    // The piece shown is of kind 3, so index 2 is the kind just before it. The vector must hold at
    // least three rows.
    const KindRow& below = kinds[2];
    s.draw("book/popup_back.png", 210, 290, 300, 300, below.tema);
    s.draw(PreviewScreen::piece(3, 4), 230, 300, 260, 260);
    s.draw("book/popup_band.png", 180, 600, 360, 72, below.sub);
    s.label("サーモン", 360, 646, 32, hex(0xffffff));
    s.label("あぶらののった ふっくら サーモン。", 360, 740, 24, kLabelInk);
    s.label("Lv.4", 360, 820, 30, hex(0xd9617c));
    s.draw("ui/close.png", 598, 222, 64, 64);
    mock.write(file);
}

}  // namespace

// The kinds must have a row for each kind in the book, because the book screens index them
// directly.
void writePetPreviews(const std::filesystem::path& assetDir, const std::filesystem::path& previewDir,
                      const std::vector<KindRow>& kinds) {
    writePetSheet(assetDir, previewDir / "pet_sheet.png", kSkinCount);
    writeBackgroundSheet(assetDir, previewDir / "backgrounds.png");
    writeRoom(assetDir, previewDir / "pet_room.png");
    writeLists(assetDir, previewDir / "pet_lists.png");
    writeBook(assetDir, previewDir / "book.png", kinds);
    writeBookPopup(assetDir, previewDir / "book_popup.png", kinds);
    writePictureSheet(assetDir, previewDir / "pet_ui.png", [](const std::string& path) {
        // Searching backwards from position 0 can match just at the start, which makes each test a
        // prefix check.
        const bool petCanvas = path.rfind("pet/body_", 0) == 0 || path.rfind("pet/part_", 0) == 0 ||
                               path.rfind("pet/skin_", 0) == 0 || path == "pet/mouth_eat.png" ||
                               path.rfind("pet/skin_icon_", 0) == 0;
        // Book pictures pass, as do pet pictures not caught above: pet/shadow.png is shown, while
        // pet/part_05_tail.png is left to the pose sheet.
        return path.rfind("book/", 0) == 0 || (path.rfind("pet/", 0) == 0 && !petCanvas);
    });
}

}  // namespace artgen
