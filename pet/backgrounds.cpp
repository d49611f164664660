#include "pet/backgrounds.h"

#include "savedata/save_keys.h"
#include "content/content_tables.h"
#include "context/game_context.h"
#include "context/scene_hub.h"
#include "pet/pet_mode.h"
#include "pet/pet_room.h"

namespace bp {
namespace {

constexpr ui::Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr float kGap = 10;
constexpr float kInset = 6;
constexpr int kNewBackgroundMessage = 25;

}  // namespace

Backgrounds::Backgrounds(PetMode& pet) : pet(pet), context_(pet.context) {}

void Backgrounds::BgChangeOpen() {
    auto& book = pet.sushiBook;
    book.BookClose();
    nodes_.clear();
    PetRoom& room = *pet.room;
    const int count = pet.backgroundCount();
    nodes_.resize(static_cast<std::size_t>(count));
    const int rows = (count + kColumns - 1) / kColumns;
    for (int i = 0; i < count; ++i) {
        BgNode& node = nodes_[static_cast<std::size_t>(i)];
        node.root = ui::Node::image("bgNode", "pet/bg_node_frame", kNodeWidth, kNodeHeight);
        node.image = ui::Node::image("image", "", kNodeWidth - kInset * 2, kNodeHeight - kInset * 2);
        node.root->addChild(node.image);
        node.root->localPosition = {(static_cast<float>(i % kColumns) - (kColumns - 1) / 2.0f) * (kNodeWidth + kGap),
                                    ((rows - 1) / 2.0f - static_cast<float>(i / kColumns)) * (kNodeHeight + kGap), 0};
        node.lockIcon = ui::Node::image("lockIcon", "pet/lock", 64, 64);
        node.setIcon = ui::Node::image("setIcon", "pet/selected", 64, 64);
        node.lockIcon->active = node.setIcon->active = false;
        node.root->addChild(node.lockIcon);
        node.root->addChild(node.setIcon);
        room.bgSpace->addChild(node.root);
        book.sharedNodeList().push_back(node.root);
        node.Init(*this, i);
    }
    room.bgList->show();
}

void BgNode::Init(Backgrounds& backgrounds, int i) {
    gameManager = &backgrounds;
    id = i;
    image->img().picture = content::ContentTables::backgroundPicture(i);
    const PetState& state = backgrounds.pet.state;
    if (!state.getBg[static_cast<std::size_t>(i)]) {
        lockIcon->active = true;
        image->img().color = ui::kBlack;
    }
    if (i == state.myBg) {
        setIcon->active = true;
        image->img().color = kGrey;
    }
    backgrounds.pet.context.buttons.add(root, Backgrounds::kNodeWidth, Backgrounds::kNodeHeight, [this] { Tap(); });
}

void BgNode::Tap() {
    const PetState& state = gameManager->pet.state;
    // Taps on a locked background or on the current one do nothing.
    if (state.getBg[static_cast<std::size_t>(id)] && id != state.myBg) gameManager->BgChange_(id);
}

void Backgrounds::BgChange_(int i) {
    pet.state.myBg = i;
    save(context_.store, keys::myBg, i);
    BgChange();
    context_.navigation.enter("startBobblepip");
}

void Backgrounds::BgChange() { pet.room->bg->img().picture = content::ContentTables::backgroundPicture(pet.state.myBg); }

void Backgrounds::dailyGift() {
    PetState& state = pet.state;
    const UtcTime now = context_.clock.nowUtc();
    if (now - state.lastLogin < pet::kDailyGiftInterval) return;
    const auto locked = pet::firstLocked(state.getBg);
    if (!locked) return;
    state.getBg[static_cast<std::size_t>(*locked)] = true;
    save(context_.store, keys::getBg, state.getBg);
    pet.popupManager.PopMess(kNewBackgroundMessage);
    state.lastLogin = now;
    save(context_.store, keys::lastLogin, state.lastLogin);
}

}  // namespace bp
