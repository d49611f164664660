// Every page, view and popup laid out in all five languages with the real fonts, on phones from
// 9:16 to 9:20, a tablet and a turned phone: no text runs out of its box or under a notch, no
// control overlaps its neighbour or its panel's border, every background reaches the edges.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "game/game_manager.h"
#include "localisation/localise.h"
#include "pet/pet_mode.h"
#include "pet/pet_room.h"
#include "tests/fixtures/layout_check.h"
#include "tests/fixtures/view_catalogue.h"

namespace bp::testing {
namespace {

// A screen in CSS pixels, with what a notch and a home indicator cover; a phone held sideways
// asks to be turned upright, a desktop window of that shape shows the portrait game.
struct Screen {
    const char* name;
    float width, height, insetTop = 0, insetBottom = 0;
    bool turnUpright = false;
};

const Screen kScreens[] = {
    {"360x640", 360, 640},   {"390x844_notched", 390, 844, 47, 34},   {"412x915", 412, 915},
    {"820x1180", 820, 1180}, {"844x390_sideways", 844, 390, 0, 0, true}, {"844x390_window", 844, 390},
};

class EveryView : public ::testing::TestWithParam<std::tuple<int, Screen>> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(sdl::FontFiles{}.regular)) GTEST_SKIP() << "Noto Sans CJK is not installed";
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    }
    void TearDown() override {
        if (TTF_WasInit()) TTF_Quit();
    }
};

TEST_P(EveryView, FitsItsBoxesAndPanels) {
    std::string error;
    const auto content = loadGameContent(BOBBLEPIP_CONTENT_DIR, error);
    ASSERT_TRUE(content) << error;
    // A fault of a page stays while views open over it: reported once, with the first view.
    std::map<std::string, std::string> faults;
    {
        sdl::FontCache fonts;
        LayoutCheck check(fonts);
        ViewStage stage(*content);
        const Screen& screen = std::get<1>(GetParam());
        ui::CanvasSize canvas = ui::canvasFor(screen.width, screen.height, screen.insetTop, screen.insetBottom);
        canvas.turnUpright = screen.turnUpright;
        stage.setCanvas(canvas);
        for (const ViewCase& view : everyView(*content)) {
            stage.open(view, std::get<0>(GetParam()));
            for (int variant = 0; variant < view.variants; ++variant) {
                GameScene& scene = stage.show(view, variant);
                for (const std::string& fault : check.faults(scene.scene(), scene.context().buttons))
                    faults.emplace(fault, view.name + "#" + std::to_string(variant));
            }
        }
    }
    std::string report;
    for (const auto& [fault, view] : faults) report += view + ": " + fault + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults in " << languageCode(std::get<0>(GetParam()))
                                << " on " << std::get<1>(GetParam()).name << ":\n" << report;
}

// The topmost row of a picture that something opaque is drawn on, as a share of its height.
std::optional<float> topOfInk(const std::filesystem::path& file) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return std::nullopt;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return std::nullopt;
    std::optional<float> top;
    for (int y = 0; y < rgba->h && !top; ++y) {
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            if (row[x * 4 + 3] > 64) {
                top = static_cast<float>(y) / static_cast<float>(rgba->h);
                break;
            }
    }
    SDL_FreeSurface(rgba);
    return top;
}

// The speech bubble and its tail stand above the pet as its pictures draw it, ears included.
TEST(PetSpeech, StandsAboveTheEarTipsAtEveryLevelAndSize) {
    const std::filesystem::path assets = BOBBLEPIP_ASSET_DIR;
    if (!std::filesystem::exists(assets / "pet/body_2.png")) GTEST_SKIP() << "the generated pictures are not built";
    std::string error;
    const auto content = loadGameContent(BOBBLEPIP_CONTENT_DIR, error);
    ASSERT_TRUE(content) << error;
    const auto views = everyView(*content);
    const auto speech = std::find_if(views.begin(), views.end(), [](const ViewCase& v) { return v.name == "pet-speech"; });
    ASSERT_NE(speech, views.end());
    ViewStage stage(*content);
    stage.open(*speech, 0);
    for (int variant = 0; variant < speech->variants; ++variant) {
        GameScene& scene = stage.show(*speech, variant);
        const PetRoom& room = *scene.pet().room;
        float figureTop = -ui::kDesignHeight;
        for (const ui::Node* layer : {room.bobblepipImg.get(), room.bobblepipPart[0]->children().front().get(),
                                      room.bobblepipPart[3]->children().front().get()}) {
            if (!layer->activeInHierarchy()) continue;
            const auto ink = topOfInk(assets / (layer->imageVisual->picture + ".png"));
            ASSERT_TRUE(ink) << layer->imageVisual->picture;
            const float h = layer->imageVisual->height;
            figureTop = std::max(figureTop, layer->worldTransform().apply({0, h / 2 - *ink * h, 0}).y);
        }
        const auto& popup = scene.context().popups.current();
        ASSERT_TRUE(popup && popup->root->name == "pop_Action") << "variant " << variant;
        float bubbleBottom = ui::kDesignHeight;
        for (const auto& part : popup->root->children())
            if (part->imageVisual)
                bubbleBottom = std::min(bubbleBottom, part->worldPosition().y - part->imageVisual->height / 2);
        EXPECT_GT(bubbleBottom, figureTop)
            << "level " << scene.pet().state.myLevel << ", size " << scene.pet().state.mySize;
    }
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndScreens, EveryView,
                         ::testing::Combine(::testing::Range(0, kLanguageCount), ::testing::ValuesIn(kScreens)),
                         [](const auto& info) {
                             std::string code(languageCode(std::get<0>(info.param)));
                             std::replace(code.begin(), code.end(), '-', '_');
                             return code + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace bp::testing
