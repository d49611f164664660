#include "context/game_context.h"

namespace bp {
namespace {

ui::NodePtr layer(ui::Scene& scene, const char* name) {
    auto node = ui::Node::create(name);
    scene.uiRoot->addChild(node);
    return node;
}

}  // namespace

GameContext::GameContext(const Services& services, ui::Scene& scene, TweenEngine& tweens)
    : store(services.store),
      audio(services.audio),
      random(services.random),
      clock(services.clock),
      desktop(services.desktop),
      sushi(services.content.sushi),
      links(services.content.links),
      tables(services.content.tables),
      scene(scene),
      tweens(tweens),
      localiser(services.content.texts, language),
      boardLayer(layer(scene, "board")),
      titleLayer(layer(scene, "title")),
      overlayLayer(layer(scene, "overlay")),
      popups(tweens, *overlayLayer) {}

}  // namespace bp
