#include "book/sushi_book.h"

#include "kit/format.h"
#include "kit/ui_kit.h"
#include "book/popup_manager.h"
#include "context/game_context.h"
#include "context/scene_hub.h"

namespace bp {
namespace {

constexpr float kGap = 8;
constexpr float kGridTop = 415;
constexpr int kTitleText = 0;

}  // namespace

SushiBook::SushiBook(GameContext& context, SceneHub& gameManager, PopupManager& popupManager,
                     BoardProgress& tokyoManager)
    : context_(context), gameManager_(gameManager), popupManager_(popupManager), tokyoManager_(tokyoManager) {
    auto& localiser = context_.localiser;
    auto root = ui::Node::backdrop("book", "ui/background");
    context_.buttons.addBlocker(root, ui::kDesignWidth, ui::kDesignHeight);
    auto frame = ui::Node::image("bookFrame", "book/frame", 704, 1250);
    frame->img().slice = 48;
    root->addChild(frame);
    auto heading = ui::Node::image("headingPlate", "book/heading_plate", 520, 100);
    heading->localPosition = {0, 550, 0};
    menuText = localiser.followFont(label("menuText", "", 38, palette::kInk));
    heading->addChild(menuText);
    root->addChild(heading);
    nodeSpace = ui::Node::create("nodeSpace");
    nodeSpace->localPosition = {0, kGridTop, 0};
    root->addChild(nodeSpace);
    root->addChild(
        textButton(context_.buttons, localiser, "close", FixedText::Close, {}, {0, -545, 0}, [this] { close(); }));
    root->active = false;
    context_.titleLayer->addChild(root);
    view_ = std::make_unique<ui::View>(context_.tweens, root);
}

void SushiBook::BookOpen() {
    const auto& sushi = context_.sushi;
    const auto& reachedFlags = tokyoManager_.reachedEver();
    int reached = 0;
    const int count = static_cast<int>(gameManager_.bobblepipSp.size());
    for (int i = 0; i < count; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const auto kind = static_cast<std::size_t>(i / rules::kRankCount);
        auto entry = ui::Node::image("bookNode", "book/entry_plate", kEntryWidth, kEntryHeight);
        entry->localPosition = {(static_cast<float>(i % kColumns) - (kColumns - 1) / 2.0f) * (kEntryWidth + kGap),
                                -static_cast<float>(i / kColumns) * (kEntryHeight + kGap), 0};
        entry->img().color = sushi.temaColor[kind];
        auto table = ui::Node::image("table", "book/entry_table", kEntryWidth * 0.87f, kEntryWidth * 0.23f);
        table->localPosition = {0, -kEntryHeight * 0.38f, 0};
        table->img().color = sushi.subColor[kind];
        auto chara = ui::Node::image("chara", gameManager_.bobblepipSp[index], kEntryWidth * 0.87f, kEntryWidth * 0.87f);
        chara->localPosition = {0, kEntryHeight * 0.05f, 0};
        entry->addChild(table);
        entry->addChild(chara);
        if (index < reachedFlags.size() && reachedFlags[index]) {
            ++reached;
            entry->addChild(label("levelText", "Lv." + std::to_string(sushi.level[index]), 16, ui::kWhite,
                                  {0, -kEntryHeight * 0.38f, 0}));
        } else {
            chara->img().color = ui::kBlack;
        }
        context_.buttons.add(entry, kEntryWidth, kEntryHeight, [this, i] { Touch(i); });
        nodeSpace->addChild(entry);
        nodeList.push_back(entry);
    }
    context_.localiser.write(
        *menuText, gameManager_.LocaliseOther(kTitleText) + "(" + formatN0(reached) + "/" + formatN0(count) + ")");
    view_->show();
}

// Without this the next BookOpen would add a second set of entries over the old one.
void SushiBook::BookClose() {
    for (const auto& node : nodeList) node->removeFromParent();
    nodeList.clear();
}

void SushiBook::close() {
    view_->hide();
    BookClose();
}

void SushiBook::Touch(int id) {
    const auto& reached = tokyoManager_.reachedEver();
    if (id < 0 || id >= static_cast<int>(reached.size()) || !reached[static_cast<std::size_t>(id)]) return;
    popupManager_.Pop(id);
}

}  // namespace bp
