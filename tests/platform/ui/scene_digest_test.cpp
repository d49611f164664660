// The scene's digest changes with everything drawn and with nothing else.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/scene_digest.h"

namespace bp::ui {
namespace {

struct Fixture {
    Scene scene;
    NodePtr panel = Node::create("panel");
    NodePtr label = Node::text("label", "Reward in 5", 30);
    NodePtr picture = Node::image("picture", "ui/panel", 100, 50);
    NodePtr hidden = Node::text("hidden", "behind", 30);
    Fixture() {
        scene.uiRoot->addChild(panel);
        panel->addChild(label);
        panel->addChild(picture);
        hidden->active = false;
        panel->addChild(hidden);
    }
};

struct ChangeCase {
    const char* name;
    std::function<void(Fixture&)> change;
    bool shows;
};

class SceneDigest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(SceneDigest, ChangesExactlyWithWhatIsDrawn) {
    Fixture f;
    const std::uint64_t before = visualDigest(f.scene);
    EXPECT_EQ(visualDigest(f.scene), before);
    GetParam().change(f);
    EXPECT_EQ(visualDigest(f.scene) != before, GetParam().shows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneDigest,
    ::testing::Values(
        ChangeCase{"Text", [](Fixture& f) { f.label->txt().text = "Reward in 4"; }, true},
        ChangeCase{"TextColour", [](Fixture& f) { f.label->txt().color.a = 0.5f; }, true},
        ChangeCase{"Font", [](Fixture& f) { f.label->txt().font = "ko"; }, true},
        ChangeCase{"Picture", [](Fixture& f) { f.picture->img().picture = "ui/button"; }, true},
        ChangeCase{"PictureColour", [](Fixture& f) { f.picture->img().color.r = 0; }, true},
        ChangeCase{"Fill", [](Fixture& f) { f.picture->img().fillAmount = 0.5f; }, true},
        ChangeCase{"Hidden", [](Fixture& f) { f.picture->active = false; }, true},
        ChangeCase{"Shown", [](Fixture& f) { f.hidden->active = true; }, true},
        ChangeCase{"Moved", [](Fixture& f) { f.panel->localPosition.x = 1; }, true},
        ChangeCase{"Turned", [](Fixture& f) { f.panel->localRotation = 5; }, true},
        ChangeCase{"Scaled", [](Fixture& f) { f.label->localScale = {0.9f, 0.9f, 1}; }, true},
        ChangeCase{"Reordered", [](Fixture& f) { f.panel->addChild(f.label); }, true},
        ChangeCase{"Added", [](Fixture& f) { f.panel->addChild(Node::create("empty")); }, true},
        ChangeCase{"Camera", [](Fixture& f) { f.scene.camera.orthographicSize = 8; }, true},
        ChangeCase{"WithinAHiddenNode", [](Fixture& f) { f.hidden->txt().text = "still behind"; }, false},
        ChangeCase{"ANameOnly", [](Fixture& f) { f.label->name = "renamed"; }, false},
        ChangeCase{"TheSameTextAgain", [](Fixture& f) { f.label->txt().text = "Reward in 5"; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bp::ui
