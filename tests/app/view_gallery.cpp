// bobblepip-view-gallery: photographs every page, view and popup of the catalogue in every
// language through the game's window renderer (run under Xvfb), for a look by eye.
// Usage: bobblepip-view-gallery OUTPUT_DIR [LANGUAGE_CODE...]
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/game_manager.h"
#include "app/localisation/localise.h"
#include "platform/sdl/sdl_host.h"
#include "tests/app/view_catalogue.h"

// Returns 2 for missing arguments, 1 when content, window or a picture fails, and 0 at the end.
// The first failure stops the run, and pictures already saved stay.
int main(int argc, char** argv) {
    using namespace bp;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [LANGUAGE_CODE...]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    std::vector<int> languages;
    for (int language = 0; language < kLanguageCount; ++language) {
        // With only the output directory given, every language is wanted. Otherwise a language is
        // taken if its code is among the arguments, so pictures follow the game's language order,
        // naming a code twice changes nothing, and an unknown code adds none.
        bool wanted = argc == 2;
        for (int i = 2; i < argc; ++i) wanted = wanted || languageCode(language) == argv[i];
        if (wanted) languages.push_back(language);
    }
    std::string error;
    const auto content = loadGameContent(BOBBLEPIP_CONTENT_DIR, error);
    if (!content) {
        std::fprintf(stderr, "content: %s\n", error.c_str());
        return 1;
    }
    // One logical canvas pixel per window pixel.
    auto window = sdl::SdlHost::open({.width = 720, .height = 1280, .assetDir = BOBBLEPIP_ASSET_DIR, .vsync = false}, error);
    if (!window) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    testing::ViewStage stage(*content);
    int saved = 0;
    for (const int language : languages) {
        for (const testing::ViewCase& view : testing::everyView(*content)) {
            stage.open(view, language);
            // Variants go upwards in the one scene that open created, as later ones may need what
            // earlier ones left.
            for (int variant = 0; variant < view.variants; ++variant) {
                GameScene& scene = stage.show(view, variant);
                const auto file = out / (std::string(languageCode(language)) + "-" + view.name + "-" +
                                         std::to_string(variant) + ".png");
                // The stage runs the game headless, and the window is used only to draw the
                // resulting scene into the file.
                if (!window->saveScreenshot(scene.scene(), file)) {
                    std::fprintf(stderr, "cannot save %s\n", file.c_str());
                    return 1;
                }
                ++saved;
            }
        }
    }
    std::printf("%d pictures in %s\n", saved, out.c_str());
    return 0;
}
