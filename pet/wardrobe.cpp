#include "pet/wardrobe.h"

#include "savedata/save_keys.h"
#include "content/content_tables.h"
#include "context/game_context.h"
#include "context/scene_hub.h"
#include "pet/bobblepip.h"
#include "pet/pet_mode.h"
#include "pet/pet_room.h"

namespace bp {
namespace {

constexpr ui::Color kClear{0, 0, 0, 0};
constexpr float kGap = 10;
// The pet wearing the skin sits on its plate at 140 of 160, raised by 6.
constexpr float kNetaSize = Wardrobe::kNodeSize * 140 / 160, kNetaRaise = Wardrobe::kNodeSize * 6 / 160;

}  // namespace

Wardrobe::Wardrobe(PetMode& pet) : pet(pet), context_(pet.context) {}

void Wardrobe::KisekaeOpen() {
    auto& book = pet.sushiBook;
    book.BookClose();
    nodes_.clear();
    PetRoom& room = *pet.room;
    const int count = pet.skinCount();
    nodes_.resize(static_cast<std::size_t>(count));
    const int rows = (count + kColumns - 1) / kColumns;
    for (int i = 0; i < count; ++i) {
        KisekaeNode& node = nodes_[static_cast<std::size_t>(i)];
        node.root = ui::Node::image("kisekaeNode", "pet/skin_node", kNodeSize, kNodeSize);
        const float step = kNodeSize + kGap;
        node.root->localPosition = {(static_cast<float>(i % kColumns) - (kColumns - 1) / 2.0f) * step,
                                    ((rows - 1) / 2.0f - static_cast<float>(i / kColumns)) * step, 0};
        node.neta = ui::Node::image("neta", content::ContentTables::skinIconPicture(i), kNetaSize, kNetaSize);
        node.neta->localPosition.y = kNetaRaise;
        node.waku = ui::Node::image("waku", "pet/skin_frame", kNodeSize, kNodeSize);
        node.root->addChild(node.neta);
        node.root->addChild(node.waku);
        room.kisekaeSpace->addChild(node.root);
        book.sharedNodeList().push_back(node.root);
        node.Init(*this, i);
    }
    room.kisekaeList->show();
}

void KisekaeNode::Init(Wardrobe& wardrobe, int _id) {
    gameManager = &wardrobe;
    id = _id;
    const PetState& state = wardrobe.pet.state;
    if (!state.kisekae[static_cast<std::size_t>(id)]) {
        waku->img().color = kClear;
        neta->img().color = ui::kBlack;
        root->addChild(ui::Node::image("lock", "pet/lock", 44, 44)).localPosition = {44, -44, 0};
        return;
    }
    if (state.myKisekae != id + 1) waku->img().color = kClear;
    wardrobe.pet.context.buttons.add(root, Wardrobe::kNodeSize, Wardrobe::kNodeSize, [this] { Touch(); });
}

void KisekaeNode::Touch() {
    PetMode& pet = gameManager->pet;
    PetState& state = pet.state;
    if (state.myKisekae == id + 1) {
        pet.context.audio.playSe("SE/cancel");
        state.myKisekae = 0;
    } else {
        pet.context.audio.playSe("SE/max");
        state.myKisekae = id + 1;
    }
    save(pet.context.store, keys::myKisekae, state.myKisekae);
    pet.bobblepip->BobblepipStatePrint();
    pet.context.navigation.enter("startBobblepip");
}

}  // namespace bp
