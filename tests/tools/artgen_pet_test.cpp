// Tests of the pet mode's pictures: every name in the pictures list is drawn at its size,
// the pet's layers stay on their shared canvas and line up with the anchors the list gives,
// face variants hide what they replace, and every grain tier has its picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/artgen_rendered.h"
#include "tools/artgen/background_art.h"
#include "tools/artgen/grain_art.h"
#include "tools/artgen/pet_figure.h"
#include "tools/artgen/picture.h"
#include "tools/artgen/skin_art.h"

namespace artgen {
namespace {

using testing_support::picturesByPath;
using testing_support::Rendered;

// Checks the pet, background and book pictures against sizes, names and anchor points stated
// separately from the drawing code. Numbered paths are built from printf patterns, and the list of
// shared-canvas layers feeds both the size test and the edge test, so a layer added there is
// covered by both. The remaining canvas tests draw single layers and probe their alpha at logical
// points such as pivots, eyes and mouth. The last test ties the number of grain tiers to the
// number of skins without drawing anything.
std::string numbered(const char* pattern, int index) {
    // snprintf cuts a longer path short instead of writing past the buffer. The pattern
    // "pet/skin_%02d.png" with 3 gives "pet/skin_03.png".
    char path[64];
    std::snprintf(path, sizeof path, pattern, index);
    return path;
}

// Sizes here are final pixels; entries known in layout units go through logical() first.
struct ExpectedSize {
    std::string path;
    int pixelWidth;
    int pixelHeight;
};

ExpectedSize logical(std::string path, int width, int height) {
    return {std::move(path), width * kPixelsPerLogical, height * kPixelsPerLogical};
}

// These layers share one square canvas, so they line up when stacked at the same position. Each
// has to be drawn at the full canvas size, however small its visible part is.
const std::vector<std::string> kPetCanvasParts = {
    "pet/body_1.png",          "pet/body_2.png",          "pet/part_00_ear_left.png",   "pet/part_01_eyes.png",
    "pet/part_03_ear_right.png", "pet/part_04_mouth.png",  "pet/part_05_tail.png",       "pet/part_06_nori.png",
    "pet/part_07_eyes_happy.png", "pet/part_08_eyes_sleepy.png", "pet/part_09_anger_mark.png",
    "pet/part_10_angry_face.png", "pet/part_11_notes.png", "pet/part_12_hearts.png",     "pet/mouth_eat.png",
    "pet/levelup.png",
};

std::vector<std::string> petCanvasPictures() {
    // Works on a copy, so repeated calls do not add the skins to the constant list again.
    std::vector<std::string> paths = kPetCanvasParts;
    for (int i = 0; i < kSkinCount; ++i) paths.push_back(numbered("pet/skin_%02d.png", i));
    return paths;
}

std::vector<ExpectedSize> expectedSizes() {
    std::vector<ExpectedSize> sizes;
    for (const std::string& path : petCanvasPictures()) sizes.push_back(logical(path, pet::kCanvas, pet::kCanvas));
    for (int i = 0; i < kSkinCount; ++i) sizes.push_back(logical(numbered("pet/skin_icon_%02d.png", i), 160, 160));
    for (int tier = 0; tier < kGrainTierCount; ++tier) sizes.push_back(logical(numbered("pet/grain_tier_%d.png", tier), 96, 96));
    // The backgrounds are stated directly in pixels. Passing them through logical() would multiply
    // the expected size by kPixelsPerLogical.
    for (int i = 0; i < kBackgroundCount; ++i) sizes.push_back({numbered("bg/bg_%02d.png", i), 720, 1280});
    const std::vector<ExpectedSize> interface = {
        logical("pet/levelup_text.png", 320, 96),   logical("pet/shadow.png", 240, 48),
        logical("pet/status_panel.png", 440, 150),  logical("pet/level_badge.png", 96, 96),
        logical("pet/exp_bar_frame.png", 360, 36),  logical("pet/exp_bar_fill.png", 352, 28),
        logical("pet/meter_panel.png", 240, 120),   logical("pet/meter_track.png", 200, 24),
        logical("pet/meter_fill.png", 192, 16),     logical("pet/grain_icon.png", 48, 48),
        logical("pet/gift_panel.png", 200, 80),     logical("pet/gift_button.png", 96, 96),
        logical("pet/ad_button.png", 120, 120),     logical("pet/icon_skins.png", 96, 96),
        logical("pet/icon_backgrounds.png", 96, 96), logical("pet/icon_book.png", 96, 96),
        logical("pet/skin_node.png", 160, 160),     logical("pet/skin_frame.png", 160, 160),
        logical("pet/bg_node_frame.png", 196, 336), logical("pet/lock.png", 64, 64),
        logical("pet/selected.png", 64, 64),        logical("pet/speech_bubble.png", 120, 96),
        logical("pet/speech_rim.png", 120, 96),     logical("pet/speech_tail.png", 48, 40),
        logical("book/frame.png", 120, 120),        logical("book/heading_plate.png", 520, 100),
        logical("book/entry_plate.png", 120, 132),  logical("book/entry_table.png", 104, 28),
        logical("book/popup_back.png", 300, 300),   logical("book/popup_band.png", 360, 72),
    };
    sizes.insert(sizes.end(), interface.begin(), interface.end());
    return sizes;
}

TEST(PetPictures, AreDrawnAtTheSizesTheGameLaysThemOutAt) {
    const auto byPath = picturesByPath();
    for (const ExpectedSize& expected : expectedSizes()) {
        const auto found = byPath.find(expected.path);
        // An absent picture ends the test here, as the size checks need a valid iterator.
        ASSERT_NE(found, byPath.end()) << expected.path << " is not drawn";
        EXPECT_EQ(found->second.width, expected.pixelWidth) << expected.path;
        EXPECT_EQ(found->second.height, expected.pixelHeight) << expected.path;
    }
}

// The logic side uses the names in the list; a renamed or dropped picture breaks it.
TEST(PetPictures, EveryNameInThePicturesListIsDrawn) {
    std::ifstream list(BOBBLEPIP_PET_PICTURES_LIST);
    // Without this an unreadable list would show up later as too few names, hiding the real cause.
    ASSERT_TRUE(list) << "cannot read " << BOBBLEPIP_PET_PICTURES_LIST;
    std::stringstream text;
    text << list.rdbuf();
    const std::string content = text.str();
    // Matches names inside any surrounding text, so the layout of the list does not matter. Just
    // lower-case letters, digits and underscores are allowed in a name, so a pattern such as
    // pet/skin_%02d.png is skipped and not taken for a file.
    const std::regex name(R"((?:pet|bg|book)/[a-z0-9_]+\.png)");
    const auto byPath = picturesByPath();
    std::set<std::string> named;
    // The iterator refers to both content and name while it runs, so both must stay alive as named
    // variables; a temporary string would leave it dangling.
    for (auto it = std::sregex_iterator(content.begin(), content.end(), name); it != std::sregex_iterator(); ++it) {
        named.insert(it->str());
    }
    // If the pattern stopped matching, the loop below would have nothing to check and would pass.
    // At least 41 distinct names are needed to rule that out.
    EXPECT_GT(named.size(), 40u);
    for (const std::string& path : named) EXPECT_TRUE(byPath.count(path)) << path << " is listed but not drawn";
}

TEST(PetCanvas, EveryLayerStaysInsideTheSharedCanvas) {
    const auto byPath = picturesByPath();
    for (const std::string& path : petCanvasPictures()) {
        const Rendered image(byPath.at(path));
        int edgeAlpha = 0;
        // One index walks all four edges at once, which works because these layers are square. A
        // layer of another shape would leave part of an edge unread or be read outside its bounds.
        for (int i = 0; i < image.width(); ++i) {
            edgeAlpha = std::max({edgeAlpha, image.at(i, 0).a, image.at(i, image.height() - 1).a, image.at(0, i).a,
                                  image.at(image.width() - 1, i).a});
        }
        EXPECT_LT(edgeAlpha, 16) << path << " is cut off at the canvas edge";
    }
}

// Turns a logical point into a pixel by scaling and cutting off the fraction: at two pixels per
// unit, 10.3 becomes 20.6 and then pixel 20. Rendered::at does no range check, so the point has to
// lie on the canvas.
int alphaAt(const Rendered& image, pet::Point logicalPoint) {
    return image.at(static_cast<int>(logicalPoint.x * kPixelsPerLogical), static_cast<int>(logicalPoint.y * kPixelsPerLogical)).a;
}

// A turning part must cover its own pivot, and the body must cover it too, or turning the
// part opens a gap at its root.
TEST(PetCanvas, TurningPartsHoldTheirPivotTuckedBehindTheBody) {
    const auto byPath = picturesByPath();
    // Drawn once and reused, as each part's root is compared with the same body layer.
    const Rendered body(byPath.at("pet/body_2.png"));
    const struct {
        const char* path;
        pet::Point pivot;
    } parts[] = {{"pet/part_00_ear_left.png", pet::kLeftEarPivot},
                 {"pet/part_03_ear_right.png", pet::kRightEarPivot},
                 {"pet/part_05_tail.png", pet::kTailPivot}};
    for (const auto& part : parts) {
        const Rendered image(byPath.at(part.path));
        EXPECT_GT(alphaAt(image, part.pivot), 200) << part.path << " does not reach its pivot";
        // The same point is read in both layers without any offset, which relies on their sharing
        // one canvas.
        EXPECT_GT(alphaAt(body, part.pivot), 200) << part.path << ": the body does not hide its root";
    }
}

// Variants are drawn over the eyes and mouth they replace and must hide them.
TEST(PetCanvas, FaceVariantsCoverTheFeatureTheyReplace) {
    const auto byPath = picturesByPath();
    // Each eye variant appears twice, once per eye, because one picture has to cover both.
    const struct {
        const char* path;
        pet::Point feature;
    } variants[] = {{"pet/part_07_eyes_happy.png", pet::kLeftEye},  {"pet/part_07_eyes_happy.png", pet::kRightEye},
                    {"pet/part_08_eyes_sleepy.png", pet::kLeftEye}, {"pet/part_08_eyes_sleepy.png", pet::kRightEye},
                    {"pet/part_10_angry_face.png", pet::kMouth},    {"pet/mouth_eat.png", pet::kMouth}};
    const Rendered eyes(byPath.at("pet/part_01_eyes.png"));
    const Rendered mouth(byPath.at("pet/part_04_mouth.png"));
    for (const auto& variant : variants) {
        const Rendered image(byPath.at(variant.path));
        const pet::Point f = variant.feature;
        // Samples the centre and half an eye radius to each side, so a cover that is too narrow is
        // noticed. With a radius of 12 the offsets would be -6, 0 and 6. The mouth is probed with
        // the same spacing.
        for (double dx : {-pet::kEyeRx / 2, 0.0, pet::kEyeRx / 2}) {
            const pet::Point p{f.x + dx, f.y};
            // A sample where neither original feature is drawn is skipped, since there is nothing
            // to hide. Asking both layers lets the eye and mouth variants share this loop.
            const bool featureThere = alphaAt(eyes, p) > 128 || alphaAt(mouth, p) > 128;
            if (featureThere) {
                // Stricter than the pivot checks, because a slightly see-through cover would let
                // the dark feature shine through.
                EXPECT_GE(alphaAt(image, p), 250) << variant.path << " lets the feature show at x " << p.x;
            }
        }
    }
}

// The 2 stands for tier zero and for the extra tier of an upgrade. With 12 skins, 12 / 5 gives
// tier 2, an upgrade gives 3, and tiers 0 to 3 make 4 pictures. A change in the number of skins
// may therefore call for another grain picture.
TEST(GrainPictures, CoverEveryTierTheSkinsCanGive) {
    // The worn skin gives tier myKisekae / 5, an upgrade one more, and myKisekae reaches the skin count.
    EXPECT_EQ(kGrainTierCount, kSkinCount / 5 + 2);
}

}  // namespace
}  // namespace artgen
