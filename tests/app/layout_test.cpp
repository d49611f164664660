// Every page, view and popup laid out in all five languages with the real fonts: no text runs
// out of its box, no control overlaps its neighbour or its panel's border.
#include <gtest/gtest.h>

#include <SDL_ttf.h>

#include <algorithm>
#include <map>

#include "app/game_manager.h"
#include "app/localisation/localise.h"
#include "tests/app/layout_check.h"
#include "tests/app/view_catalogue.h"

namespace bp::testing {
namespace {

// The test parameter is a language index, so each instance lays out the whole catalogue in one
// language, with SDL_ttf started and stopped around it.
class EveryView : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // Text widths depend on the real font, so a machine without it skips. The skip returns
        // before TTF_Init and GoogleTest still calls TearDown, hence the TTF_WasInit guard there.
        if (!std::filesystem::exists(sdl::FontFiles{}.regular)) GTEST_SKIP() << "Noto Sans CJK is not installed";
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    }
    void TearDown() override {
        if (TTF_WasInit()) TTF_Quit();
    }
};

TEST_P(EveryView, FitsItsBoxesAndPanels) {
    std::string error;
    const auto content = loadShippedContent(error);
    ASSERT_TRUE(content) << error;
    // A fault of a page stays while views open over it: reported once, with the first view.
    std::map<std::string, std::string> faults;
    {
        sdl::FontCache fonts;
        LayoutCheck check(fonts);
        ViewStage stage(*content);
        for (const ViewCase& view : everyView(*content)) {
            stage.open(view, GetParam());
            for (int variant = 0; variant < view.variants; ++variant) {
                GameScene& scene = stage.show(view, variant);
                for (const std::string& fault : check.faults(scene.scene(), scene.gameManager().buttons))
                    faults.emplace(fault, view.name + "#" + std::to_string(variant));
            }
        }
    }
    std::string report;
    for (const auto& [fault, view] : faults) report += view + ": " + fault + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults in " << languageCode(GetParam()) << ":\n" << report;
}

// GoogleTest accepts only letters, digits and underscores in these names, so the hyphen in a
// language code is replaced. Range leaves out its end, giving indices 0 to kLanguageCount - 1.
INSTANTIATE_TEST_SUITE_P(Languages, EveryView, ::testing::Range(0, kLanguageCount), [](const auto& info) {
    std::string code(languageCode(info.param));
    std::replace(code.begin(), code.end(), '-', '_');
    return code;
});

}  // namespace
}  // namespace bp::testing
