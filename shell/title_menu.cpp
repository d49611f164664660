#include "shell/title_menu.h"

#include "context/game_context.h"
#include "context/peers.h"

#include "kit/ui_kit.h"
#include "context/scene_hub.h"
#include "platform/ui/node_tweens.h"
#include "platform/ui/scene.h"

namespace bp {
namespace {

constexpr float kMenuBarY = -575;
constexpr float kTabSpacing = 170;
constexpr std::array<const char*, TitleMenu::kPageCount> kTabIcons{"ui/tab_puzzle", "ui/tab_pet", "ui/tab_settings",
                                                                   "ui/tab_credits"};
constexpr std::array<FixedText, TitleMenu::kPageCount> kTabCaptions{FixedText::TabPuzzle, FixedText::TabPet,
                                                                    FixedText::TabSettings, FixedText::TabCredits};
constexpr ui::Color kTabIdle{0.78f, 0.62f, 0.55f, 1};
constexpr ui::Color kTabActive{0.93f, 0.42f, 0.52f, 1};

}  // namespace

const char* TitleMenu::nodeName(int index) {
    static constexpr std::array<const char*, kPageCount> kNodes{"StartScreen", "startBobblepip", "startConfig",
                                                                "startCrezit"};
    return index >= 0 && index < kPageCount ? kNodes[static_cast<std::size_t>(index)] : nullptr;
}

TitleMenu::TitleMenu(GameContext& context, SceneHub& gameManager, PetPeer& pet)
    : context_(context), gameManager_(gameManager), pet_(pet) {
    root_ = ui::Node::create("titlePages");
    context_.titleLayer->addChild(root_);
    backdrop_ = ui::Node::backdrop("titleBackdrop", "ui/background");
    backdrop_->active = false;
    root_->addChild(backdrop_);
    for (int i = 0; i < kPageCount; ++i) {
        // An opaque page that also keeps taps from reaching the board beneath it.
        auto page = ui::Node::backdrop(nodeName(i), "ui/background");
        context_.buttons.addBlocker(page, ui::kDesignWidth, ui::kDesignHeight);
        page->active = false;
        root_->addChild(page);
        pages_[static_cast<std::size_t>(i)] = page;
        views_[static_cast<std::size_t>(i)] = std::make_unique<ui::View>(context_.tweens, page);
    }
    buildMenuBar();
    for (int i = 0; i < kPageCount; ++i)
        context_.navigation.addNode(nodeName(i), [this, i] {
            showMenuBar(true);
            highlight(i);
            if (i == kSettingsPage) gameManager_.ConfigStart();  // the settings page fills itself on opening
            if (i == kPetPage) pet_.BobblepipModeStart();
        });
}

void TitleMenu::buildMenuBar() {
    menuBar_ = ui::Node::image("menuBar", "ui/tab_bar", ui::kDesignWidth, 130);
    menuBar_->localPosition = {0, kMenuBarY, 0};
    menuBar_->anchor = ui::Anchor::Bottom;
    menuBar_->fill = ui::Fill::Width;
    tabHighlight_ = ui::Node::image("tabSelected", "ui/tab_selected", 116, 116);
    tabHighlight_->localPosition.y = 12;
    menuBar_->addChild(tabHighlight_);
    for (int i = 0; i < kPageCount; ++i) {
        const float x = (static_cast<float>(i) - 1.5f) * kTabSpacing;
        auto tab = iconButton(context_.buttons, "tab", kTabIcons[static_cast<std::size_t>(i)], 76, {x, 14, 0},
                              [this, i] { NodeChange(i); });
        tab->img().color = kTabIdle;
        auto caption = label("tabCaption", "", 20, palette::kSoftInk, {x, -44, 0});
        context_.localiser.bind(caption, kTabCaptions[static_cast<std::size_t>(i)]);
        menuBar_->addChild(tab);
        menuBar_->addChild(caption);
        tabs_[static_cast<std::size_t>(i)] = tab;
    }
    menuBar_->active = false;
    context_.titleLayer->addChild(menuBar_);
}

void TitleMenu::highlight(int index) {
    for (int i = 0; i < kPageCount; ++i)
        tabs_[static_cast<std::size_t>(i)]->img().color = i == index ? kTabActive : kTabIdle;
    tabHighlight_->localPosition.x = tabs_[static_cast<std::size_t>(index)]->localPosition.x;
}

void TitleMenu::showMenuBar(bool on) {
    menuBar_->active = on;
    showBackdrop(on);
}

void TitleMenu::hideAll() {
    for (auto& page : views_) page->hide();
    showMenuBar(false);
}

// Entering the page already shown only re-enters its node, so the page never vanishes.
void TitleMenu::NodeChange(int i) {
    if (i < 0 || i >= kPageCount || sliding_) return;
    const int old = view;
    view = i;
    if (i != old || !titleView(i).shown()) {
        titleView(i).show();
        if (i != old) titleView(old).hide();
    }
    context_.navigation.enter(nodeName(view));
}

void TitleMenu::SwipeGet(bool left) {
    if (sliding_) return;  // a flick while a page slides would leave the title blank
    const int forward = view;
    view = left ? (view + 1) % kPageCount : (view + kPageCount - 1) % kPageCount;
    auto& incoming = titleView(view);
    incoming.show(true);
    incoming.node()->localPosition = {left ? kPageOffset : -kPageOffset, 0, 0};
    sliding_ = true;
    Sequence slide;
    slide.append(ui::moveLocalX(titleView(forward).node(), left ? -kPageOffset : kPageOffset, kSlideSeconds))
        .join(ui::moveLocalX(incoming.node(), 0, kSlideSeconds).onComplete([this, forward] {
            titleView(forward).hide(true);
            sliding_ = false;
            context_.navigation.enter(nodeName(view));
        }));
    context_.tweens.play(std::move(slide));
}

void TitleMenu::frame(const InputFrame& input, bool inputTaken) {
    const bool onTitle = menuBar_->active && !gameManager_.overlayShown();
    if (input.pointerPressed) {
        pressSeen_ = onTitle && !inputTaken;
        pressX_ = input.pointerX;
    }
    if (!input.pointerReleased) return;
    const bool wasSeen = pressSeen_;
    pressSeen_ = false;
    if (!wasSeen || !onTitle) return;
    const float dx = input.pointerX - pressX_;
    if (dx < -kSwipePixels) SwipeGet(true);
    if (dx > kSwipePixels) SwipeGet(false);
}

}  // namespace bp
