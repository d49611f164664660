// The four title pages (start, pet room, settings, credits), their menu bar, page changes by
// button and by sideways flick with wrap-around, and the navigation node of each page.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/core/input.h"
#include "platform/ui/views.h"

namespace bp {

class SceneHub;
class PetPeer;
struct GameContext;

class TitleMenu {
public:
    static constexpr int kPageCount = 4;
    static constexpr int kPetPage = 1;
    static constexpr int kSettingsPage = 2;
    static constexpr int kCreditsPage = 3;
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr float kPageOffset = 1000;
    static constexpr float kSwipePixels = 60;

    TitleMenu(GameContext& context, SceneHub& gameManager, PetPeer& pet);

    // Adds a page's content; pages are built by their own classes.
    ui::Node& page(int index) { return *pages_[static_cast<std::size_t>(index)]; }
    ui::View& titleView(int index) { return *views_[static_cast<std::size_t>(index)]; }

    void NodeChange(int i);
    void SwipeGet(bool left);
    // Title flicks: a press and release more than kSwipePixels apart sideways.
    void frame(const InputFrame& input, bool inputTaken);
    void hideAll();
    // The menu bar, and the backdrop behind the title's views so nothing of the board shows
    // around a view while it pops in.
    void showMenuBar(bool on);
    void showBackdrop(bool on) { backdrop_->active = on; }

    int view = 0;

    static const char* nodeName(int index);

private:
    void buildMenuBar();
    void highlight(int index);

    GameContext& context_;
    SceneHub& gameManager_;
    PetPeer& pet_;
    ui::NodePtr root_, backdrop_;
    std::array<ui::NodePtr, kPageCount> pages_;
    std::array<std::unique_ptr<ui::View>, kPageCount> views_;
    ui::NodePtr menuBar_;
    std::array<ui::NodePtr, kPageCount> tabs_;
    ui::NodePtr tabHighlight_;
    bool sliding_ = false;
    bool pressSeen_ = false;
    float pressX_ = 0;
};

}  // namespace bp
