// Tests of the generated asset set: every listed picture is written at its size, the
// logos fit their canvas, the app icon fills each theme size, sliced frames stretch cleanly
// and tinted pictures stay colourless.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/artgen_rendered.h"
#include "tools/artgen/app_icon_art.h"
#include "tools/artgen/asset_writer.h"
#include "tools/artgen/book_art.h"
#include "tools/artgen/catalogue.h"
#include "tools/artgen/frame_art.h"
#include "tools/artgen/logo_art.h"
#include "tools/artgen/pet_ui_art.h"
#include "tools/artgen/picture.h"

namespace artgen {
namespace {

using testing_support::kinds;
using testing_support::picturesByPath;
using testing_support::Pixel;
using testing_support::Rendered;

// Checks generated pictures by their pixels, listed sizes or file headers. One test renders the
// full picture list to disk and reads it back through the manifest; the others work in memory,
// looking pictures up by path or drawing them through Rendered. Whole-image scans first gather an
// extreme or a count, such as the strongest edge alpha or the number of solid pixels, and compare
// it with a limit afterwards, so a bad picture reports once and not once per pixel. Logical sizes
// are multiplied by kPixelsPerLogical before they meet pixel sizes.
int largestChannelGap(const Pixel& p, const Pixel& q) {
    return std::max({std::abs(p.a - q.a), std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
}

// Reads the width and height from a PNG header.
std::pair<int, int> pngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Zero-filled so that a file that cannot be opened gives the size 0 by 0, which matches no
    // real picture.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    auto bigEndian = [&](int at) {
        // The bytes are unsigned, so values of 128 and up are not sign-extended when shifted.
        // Bytes 00 00 04 60 give 4 * 256 + 96 = 1120.
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    // A PNG starts with an 8-byte signature, then the 4-byte length and 4-byte type of the IHDR
    // chunk. That puts the width at byte 16 and the height at byte 20, and 24 bytes are enough to
    // hold both.
    return {bigEndian(16), bigEndian(20)};
}

TEST(AssetSet, EveryListedPictureIsWrittenOnceAtItsSize) {
    const std::filesystem::path out = std::filesystem::path(testing::TempDir()) / "artgen_asset_set";
    // Cleared first, or a picture left by an earlier run could satisfy the existence check below.
    std::filesystem::remove_all(out);
    // The same list is rendered and later compared by index, so the expected sizes come from the
    // very pictures that were written.
    const PictureList pictures = allPictures(kinds());
    renderAll(pictures, out);

    std::ifstream manifest(out / "assets.txt");
    std::vector<std::string> listed;
    for (std::string line; std::getline(manifest, line);) listed.push_back(line);
    // This must stop the test, because the loop below uses one index for both lists.
    ASSERT_EQ(listed.size(), pictures.size());
    // The set drops duplicates, so it is smaller than the list as soon as one path repeats.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size()) << "a path is listed twice";
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Line i of the manifest is taken to describe pictures[i]. The writer therefore has to
        // keep the list order, or the size check compares unrelated pictures.
        const std::filesystem::path file = out / listed[i];
        ASSERT_TRUE(std::filesystem::exists(file)) << listed[i];
        // The size check reads just the first 24 bytes, so this catches a file that stops soon
        // after its header.
        EXPECT_GT(std::filesystem::file_size(file), 60u) << listed[i];
        EXPECT_EQ(pngSize(file), std::make_pair(pictures[i].width, pictures[i].height)) << listed[i];
    }
    // A failed ASSERT returns before this point and leaves the output on disk, where the clearing
    // at the start of the next run removes it.
    std::filesystem::remove_all(out);
}

// One expected picture, measured in the game's layout units and not in the pixels of the file.
struct ShellPicture {
    const char* path;
    int logicalWidth;
    int logicalHeight;
};

// The shell's pictures and the logical sizes the game lays them out at.
const ShellPicture kShellPictures[] = {
    {"ui/title_logo_ja.png", 560, 260}, {"ui/title_logo_en.png", 560, 260},
    {"ui/title_logo_zh-Hans.png", 560, 260}, {"ui/title_logo_zh-Hant.png", 560, 260},
    {"ui/title_logo_ko.png", 560, 260}, {"ui/panel.png", 200, 200},
    {"ui/button.png", 160, 80}, {"ui/button_primary.png", 160, 80},
    {"ui/input_field.png", 160, 70}, {"ui/tab_bar.png", 720, 130},
    {"ui/shade.png", 8, 8}, {"ui/slider_track.png", 400, 24},
    {"ui/slider_fill.png", 400, 24}, {"ui/slider_knob.png", 56, 56},
    {"ui/tab_puzzle.png", 96, 96}, {"ui/tab_pet.png", 96, 96},
    {"ui/tab_settings.png", 96, 96}, {"ui/tab_credits.png", 96, 96},
    {"ui/tab_selected.png", 110, 110}, {"ui/spinner.png", 96, 96},
    {"ui/language.png", 64, 64}, {"ui/close.png", 64, 64},
    {"ui/share.png", 64, 64}, {"ui/link.png", 48, 48},
    {"ui/game_skipdash.png", 160, 160}, {"ui/game_tumblebox.png", 160, 160},
    {"ui/loading_bunny.png", 220, 220}, {"ui/slot_empty.png", 100, 110},
    {"ui/crown_1.png", 72, 56}, {"ui/crown_2.png", 72, 56},
    {"ui/crown_3.png", 72, 56}, {"ui/crown_4.png", 72, 56},
};

TEST(AssetSet, ShellPicturesAreListedAtTwiceTheirLogicalSize) {
    const auto byPath = picturesByPath();
    for (const ShellPicture& expected : kShellPictures) {
        const auto found = byPath.find(expected.path);
        // Stops before the iterator is dereferenced, so the first absent picture ends the test and
        // later entries go unchecked.
        ASSERT_NE(found, byPath.end()) << expected.path << " is not drawn";
        EXPECT_EQ(found->second.width, expected.logicalWidth * kPixelsPerLogical) << expected.path;
        EXPECT_EQ(found->second.height, expected.logicalHeight * kPixelsPerLogical) << expected.path;
    }
}

TEST(TitleLogos, StayInsideTheCanvasAndFillMuchOfIt) {
    for (const Picture& logo : logoPictures(kinds())) {
        const Rendered image(logo);
        int edgeAlpha = 0;
        // The box starts inside out, so the first solid pixel sets all four sides. With no solid
        // pixel, a logo 1120 wide gives right - left = -1 - 1120 = -1121, which fails the width
        // check as it should.
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = image.at(x, y).a;
                const bool edge = x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
                // Edge pixels are judged by their strongest alpha at any level, so even a faint
                // outline running off the canvas is measured.
                if (edge) edgeAlpha = std::max(edgeAlpha, alpha);
                // Just nearly opaque pixels widen the box; a soft glow or shadow does not make a
                // small logo count as large.
                if (alpha > 200) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        EXPECT_LT(edgeAlpha, 16) << logo.path << " is cut off at the canvas edge";
        // For a canvas of 1120 by 520 the solid box has to span more than 448 columns and 312
        // rows.
        EXPECT_GT(right - left, image.width() * 0.4) << logo.path;
        EXPECT_GT(bottom - top, image.height() * 0.6) << logo.path;
    }
}

// Within the stretched middle columns every row must be one colour, or stretching smears
// it; within the middle rows the outline (alpha) must not change from row to row.
TEST(SlicedFrames, MiddleBandsStretchWithoutSmearing) {
    constexpr int kTolerance = 3;
    std::vector<SlicedFrame> frames = slicedFrames();
    // The pet and book frames join the local list, so all three sets go through the same checks.
    for (const auto* more : {&petSlicedFrames(), &bookSlicedFrames()}) frames.insert(frames.end(), more->begin(), more->end());
    for (const SlicedFrame& frame : frames) {
        const Rendered image(logicalPicture(frame.path, frame.width, frame.height, frame.draw));
        const int border = frame.border * kPixelsPerLogical;
        // The width needs at least one middle column, since column border is the reference for
        // each row. The height may be used up by the borders: with 24 pixel borders on a 48 pixel
        // picture, the middle-row loop runs from 24 to below 24 and checks nothing.
        ASSERT_LT(2 * border, image.width()) << frame.path;
        ASSERT_LE(2 * border, image.height()) << frame.path;
        int rowGap = 0, columnGap = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = border; x < image.width() - border; ++x) {
                // Each pixel is compared with the first middle column and not with its neighbour,
                // so a slow gradient adds up. A drift of 1 per column shows as 9 after nine steps,
                // while neighbours would differ by just 1.
                rowGap = std::max(rowGap, largestChannelGap(image.at(x, y), image.at(border, y)));
            }
        }
        for (int x = 0; x < image.width(); ++x) {
            for (int y = border; y < image.height() - border; ++y) {
                // Alpha alone is compared, which leaves a vertical colour gradient inside the
                // frame allowed. The scan covers the full width, so the left and right borders are
                // held to it too.
                columnGap = std::max(columnGap, std::abs(image.at(x, y).a - image.at(x, border).a));
            }
        }
        EXPECT_LE(rowGap, kTolerance) << frame.path << ": the middle columns differ";
        EXPECT_LE(columnGap, kTolerance) << frame.path << ": the outline changes along the middle rows";
    }
}

// The game tints these by colour modulation, which only works on white and greys.
TEST(TintedPictures, HoldOnlyWhitesAndGreys) {
    const auto byPath = picturesByPath();
    for (const char* path : {"ui/tab_puzzle.png", "ui/tab_pet.png", "ui/tab_settings.png", "ui/tab_credits.png",
                             "ui/tab_selected.png", "ui/shade.png", "pet/speech_rim.png", "pet/speech_tail.png",
                             "book/entry_plate.png", "book/entry_table.png", "book/popup_back.png",
                             "book/popup_band.png"}) {
        const Rendered image(byPath.at(path));
        int gap = 0, solid = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const Pixel p = image.at(x, y);
                // Premultiplying scales the three colours alike, so a grey keeps equal channels at
                // any alpha: white at alpha 128 is stored as 128, 128, 128. Fully transparent
                // pixels add no gap.
                gap = std::max({gap, std::abs(p.r - p.g), std::abs(p.g - p.b)});
                if (p.a > 128) ++solid;
            }
        }
        EXPECT_LE(gap, 1) << path << " has colour in it";
        // A blank picture would pass the grey check, so more than a tenth must be solid. A 16 by
        // 16 picture has 256 pixels, 256 / 10 is 25, and at least 26 are needed.
        EXPECT_GT(solid, image.width() * image.height() / 10) << path << " is nearly empty";
    }
}

// The desktop and the web manifest pick an icon by its pixel size: each must be square at that
// size, with the bunny filling its middle and nothing cut at the edges.
TEST(AppIcon, EveryThemeSizeIsDrawnWholeAtItsSize) {
    const auto byPath = picturesByPath();
    for (const int pixels : kAppIconSizes) {
        const auto found = byPath.find(appIconPath(pixels));
        ASSERT_NE(found, byPath.end()) << pixels << " px is not drawn";
        const Rendered icon(found->second);
        // Both sides are asserted before the scan, which runs to pixels in each direction and
        // would otherwise read outside the image.
        ASSERT_EQ(icon.width(), pixels);
        ASSERT_EQ(icon.height(), pixels);
        EXPECT_EQ(icon.at(pixels / 2, pixels / 2).a, 255) << pixels << " px: the middle is not opaque";
        int edgeAlpha = 0, opaque = 0;
        for (int y = 0; y < pixels; ++y) {
            for (int x = 0; x < pixels; ++x) {
                const int alpha = icon.at(x, y).a;
                // The limit on this value is looser than the one for the logos, so edge pixels
                // that are partly covered are accepted.
                if (x == 0 || y == 0 || x == pixels - 1 || y == pixels - 1) edgeAlpha = std::max(edgeAlpha, alpha);
                if (alpha > 200) ++opaque;
            }
        }
        EXPECT_LT(edgeAlpha, 128) << pixels << " px: the drawing is cut at the edge";
        // The product is formed before the division; 2 / 5 on its own would be 0 in integers. For
        // a 16 pixel icon, 256 * 2 / 5 is 102, so at least 103 opaque pixels are needed.
        EXPECT_GT(opaque, pixels * pixels * 2 / 5) << pixels << " px: the icon fills too little of its square";
    }
}

}  // namespace
}  // namespace artgen
