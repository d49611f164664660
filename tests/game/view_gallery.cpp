// bobblepip-view-gallery: photographs every page, view and popup of the catalogue in every
// language through the game's window renderer (run under Xvfb), for a look by eye.
// Usage: bobblepip-view-gallery OUTPUT_DIR [--size WxH]... [--view NAME]... [LANGUAGE_CODE...]
// Pictures are named LANGUAGE-VIEW-VARIANT.png, under a folder per size when sizes are given.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game_manager.h"
#include "localisation/localise.h"
#include "platform/sdl/sdl_host.h"
#include "tests/fixtures/view_catalogue.h"

namespace {

struct WindowSize {
    int width = 0, height = 0;
};

bool parseSize(const std::string& text, WindowSize& size) {
    return std::sscanf(text.c_str(), "%dx%d", &size.width, &size.height) == 2 && size.width > 0 && size.height > 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace bp;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [--size WxH]... [--view NAME]... [LANGUAGE_CODE...]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::vector<WindowSize> sizes;
    std::vector<std::string> viewNames, codes;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--size" || arg == "--view") && i + 1 < argc) {
            const std::string value = argv[++i];
            WindowSize size;
            if (arg == "--view") viewNames.push_back(value);
            else if (parseSize(value, size)) sizes.push_back(size);
            else {
                std::fprintf(stderr, "bad size %s (want WxH)\n", value.c_str());
                return 2;
            }
        } else {
            codes.push_back(arg);
        }
    }
    const bool sized = !sizes.empty();
    // One logical canvas pixel per window pixel when no size is asked for.
    if (!sized) sizes.push_back({720, 1280});
    std::vector<int> languages;
    for (int language = 0; language < kLanguageCount; ++language) {
        bool wanted = codes.empty();
        for (const std::string& code : codes) wanted = wanted || languageCode(language) == code;
        if (wanted) languages.push_back(language);
    }
    std::string error;
    const auto content = loadGameContent(BOBBLEPIP_CONTENT_DIR, error);
    if (!content) {
        std::fprintf(stderr, "content: %s\n", error.c_str());
        return 1;
    }
    auto window = sdl::SdlHost::open({.width = sizes.front().width, .height = sizes.front().height,
                                      .assetDir = BOBBLEPIP_ASSET_DIR, .vsync = false},
                                     error);
    if (!window) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // As a phone or a tablet would show them: held sideways and low, it asks to be turned.
    window->setHandheld(true);
    testing::ViewStage stage(*content);
    int saved = 0;
    for (const WindowSize& size : sizes) {
        SDL_SetWindowSize(window->window(), size.width, size.height);
        window->poll(0);  // the window's new size, and with it its canvas
        stage.setCanvas(window->canvas());
        const std::filesystem::path folder =
            sized ? out / (std::to_string(size.width) + "x" + std::to_string(size.height)) : out;
        std::filesystem::create_directories(folder);
        for (const int language : languages) {
            for (const testing::ViewCase& view : testing::everyView(*content)) {
                bool wanted = viewNames.empty();
                for (const std::string& name : viewNames) wanted = wanted || name == view.name;
                if (!wanted) continue;
                stage.open(view, language);
                for (int variant = 0; variant < view.variants; ++variant) {
                    GameScene& scene = stage.show(view, variant);
                    const auto file = folder / (std::string(languageCode(language)) + "-" + view.name + "-" +
                                                std::to_string(variant) + ".png");
                    if (!window->saveScreenshot(scene.scene(), file)) {
                        std::fprintf(stderr, "cannot save %s\n", file.c_str());
                        return 1;
                    }
                    ++saved;
                }
            }
        }
    }
    std::printf("%d pictures in %s\n", saved, out.c_str());
    return 0;
}
