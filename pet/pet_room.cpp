#include "pet/pet_room.h"

#include <algorithm>

#include "kit/format.h"
#include "kit/ui_kit.h"
#include "context/game_context.h"
#include "context/scene_hub.h"
#include "pet/backgrounds.h"
#include "pet/bobblepip.h"
#include "pet/moods.h"
#include "pet/pet_mode.h"
#include "pet/rewards.h"
#include "pet/rice_grains.h"
#include "pet/wardrobe.h"
#include "platform/ui/node_tweens.h"
#include "platform/ui/scene.h"

namespace bp {
namespace {

// The pet stands on the background's floor and grows upward from its feet.
constexpr float kFeetY = -330;
constexpr float kGrainAreaY = -400;
constexpr float kGroundY = 360;  // the feet on the pet canvas (y down)
// The figure's top on the pet canvas (y down): the ear buds at level 1, the ear tips from
// level 2 on, where the speech bubble's tail points from a little above.
constexpr float kBabyTopY = 165, kEarTipsY = 66;
constexpr float kSpeechMargin = 12;
constexpr float kSpeechHighest = 330, kSpeechLowest = -240;
constexpr float kFlashPunch = 0.15f;
constexpr float kIconX = 300;
constexpr float kIconSize = 96;
// The name starts at -195 in the panel and so may run to 100; the badge, 96 wide around 158,
// begins at 110.
constexpr float kStatusNameWidth = 295;  // from the panel's left margin to the level badge
constexpr float kMeterCardWidth = 280, kMeterCardX = -210;

struct PartLayer {
    const char* picture;
    float pivotX, pivotY;  // on the pet canvas; turning parts turn about it
};

// The index is the slot number used by the reactions and the level display, so entries cannot be
// reordered alone. The drawing order is set separately in buildPet.
constexpr std::array<PartLayer, PetRoom::kPartCount> kParts{{
    {"pet/part_00_ear_left", 164, 190},
    {"pet/part_01_eyes", 200, 200},
    {"", 200, 200},  // the worn skin's picture
    {"pet/part_03_ear_right", 236, 190},
    {"pet/part_04_mouth", 200, 200},
    {"pet/part_05_tail", 318, 312},
    {"pet/part_06_nori", 200, 200},
    {"pet/part_07_eyes_happy", 200, 200},
    {"pet/part_08_eyes_sleepy", 200, 200},
    {"pet/part_09_anger_mark", 200, 200},
    {"pet/part_10_angry_face", 200, 200},
    {"pet/part_11_notes", 200, 200},
    {"pet/part_12_hearts", 200, 200},
}};

ui::NodePtr leftLabel(const std::string& name, float size, ui::Color color, ui::Vec3 at) {
    auto node = label(name, "", size, color, at);
    node->txt().align = ui::Align::Left;
    return node;
}

// A bar of a frame and a fill inset by 4 on every side; returns the fill.
ui::NodePtr bar(ui::Node& parent, const char* frame, const char* fill, float width, float height, ui::Vec3 at) {
    // The fill is a child of the frame and centred in it: a frame of 300 by 34 gets a fill of 292
    // by 26. The caller keeps the fill to set its fillAmount.
    auto back = ui::Node::image("barFrame", frame, width, height);
    back->localPosition = at;
    auto inner = ui::Node::image("barFill", fill, width - 8, height - 8);
    back->addChild(inner);
    parent.addChild(back);
    return inner;
}

}  // namespace

PetRoom::PetRoom(PetMode& pet, ui::Node& page) : pet_(pet), context_(pet.context) {
    bg = ui::Node::backdrop("bg", "");
    page.addChild(bg);
    // The grains lie on the floor behind the pet: it is drawn over them and takes its own taps.
    kometubuSpace = ui::Node::create("kometubuSpace");
    kometubuSpace->localPosition = {0, kGrainAreaY, 0};
    page.addChild(kometubuSpace);
    buildPet(page);
    buildStatusPanel(page);
    buildGrainPanels(page);
    buildButtons(page);
    buildNamingView();
    kisekaeList = buildListView("kisekaeList", FixedText::PetSkins, kisekaeSpace);
    bgList = buildListView("bgList", FixedText::PetBackgrounds, bgSpace);
}

// One layer of the pet canvas, placed so that it turns about its pivot.
ui::NodePtr PetRoom::petLayer(const std::string& name, const std::string& picture, float pivotX, float pivotY) {
    const float side = kCanvasSize * kPetScale;
    auto pivot = ui::Node::create(name);
    // The pivot node sits at the pivot point, measured from the canvas centre, with y turned from
    // down to up. The picture is shifted back by the same amount, so at rest every layer lines up
    // with the canvas; a pivot at the centre makes both shifts zero.
    pivot->localPosition = {(pivotX - kCanvasSize / 2) * kPetScale, (kCanvasSize / 2 - pivotY) * kPetScale, 0};
    auto layer = ui::Node::image(name + "Layer", picture, side, side);
    layer->localPosition = {-pivot->localPosition.x, -pivot->localPosition.y, 0};
    pivot->addChild(layer);
    return pivot;
}

void PetRoom::buildPet(ui::Node& page) {
    bobblepipObj = ui::Node::create("bobblepip");
    bobblepipObj->localPosition = {0, kFeetY, 0};
    bobblepipRect = bobblepipObj;
    // The canvas centre sits above the feet, so scaling and turning keep the feet on the floor.
    auto canvas = ui::Node::create("petCanvas");
    canvas->localPosition = {0, (kGroundY - kCanvasSize / 2) * kPetScale, 0};
    bobblepipObj->addChild(canvas);
    auto shadow = ui::Node::image("shadow", "pet/shadow", 240 * kPetScale, 48 * kPetScale);
    shadow->localPosition = {0, -canvas->localPosition.y, 0};
    canvas->addChild(shadow);
    for (std::size_t slot = 0; slot < kParts.size(); ++slot) {
        const PartLayer& part = kParts[slot];
        bobblepipPart[slot] = petLayer("part" + std::to_string(slot), part.picture, part.pivotX, part.pivotY);
        bobblepipPart[slot]->active = false;
    }
    const float side = kCanvasSize * kPetScale;
    bobblepipImg = ui::Node::image("body", "pet/body_1", side, side);
    bobblepip_paku = petLayer("bobblepip_paku", "pet/mouth_eat", kCanvasSize / 2, kCanvasSize / 2);
    bobblepip_paku->active = false;
    bobblepipEff = petLayer("bobblepipEff", "pet/levelup", kCanvasSize / 2, kCanvasSize / 2);
    auto lettering = ui::Node::image("levelUpText", "pet/levelup_text", 320 * kPetScale, 96 * kPetScale);
    lettering->localPosition = {0, side * 0.42f, 0};
    bobblepipEff->addChild(lettering);
    bobblepipEff->active = false;
    const auto& p = bobblepipPart;
    for (const auto& layer : {p[5], p[0], p[3], bobblepipImg, p[6], p[1], p[4], bobblepip_paku, p[2], p[10], p[7], p[8],
                              p[9], p[11], p[12], bobblepipEff})
        canvas->addChild(layer);
    // The touch area covers the body, not the empty corners of its canvas.
    touchArea = ui::Node::create("touchArea");
    touchArea->localPosition = {0, (kCanvasSize / 2 - 270) * kPetScale, 0};
    canvas->addChild(touchArea);
    context_.buttons.add(touchArea, 260 * kPetScale, 220 * kPetScale, [this] { pet_.moods->BobblepipTouch(); });
    page.addChild(bobblepipObj);
}

void PetRoom::buildStatusPanel(ui::Node& page) {
    auto& localiser = context_.localiser;
    auto status = ui::Node::image("statusPanel", "pet/status_panel", 440, 150);
    status->localPosition = {-120, 535, 0};
    myNameText = localiser.followFont(leftLabel("myNameText", 34, palette::kInk, {-195, 28, 0}));
    myNameText->txt().maxWidth = kStatusNameWidth;
    status->addChild(myNameText);
    myBar = bar(*status, "pet/exp_bar_frame", "pet/exp_bar_fill", 300, 34, {-55, -32, 0});
    myExText = localiser.followFont(label("myExText", "", 20, palette::kInk, {-55, -32, 0}));
    status->addChild(myExText);
    auto badge = ui::Node::image("levelBadge", "pet/level_badge", 96, 96);
    badge->localPosition = {158, 0, 0};
    badge->addChild(label("lvLabel", "Lv.", 18, palette::kOnPrimary, {0, 24, 0}));
    myLvText = localiser.followFont(label("myLvText", "", 40, palette::kOnPrimary, {0, -8, 0}));
    badge->addChild(myLvText);
    status->addChild(badge);
    page.addChild(status);

    housyuTable = ui::Node::image("housyuTable", "pet/gift_panel", 200, 80);
    housyuTable->localPosition = {245, 535, 0};
    housyuButton = iconButton(context_.buttons, "housyuButton", "pet/gift_button", kIconSize, {-62, 4, 0},
                              [this] { pet_.rewards->Present(); });
    housyuTable->addChild(housyuButton);
    haveText = localiser.bind(label("haveText", "", 20, palette::kSoftInk, {36, 18, 0}), FixedText::PetGifts);
    housyuTable->addChild(haveText);
    housyuText = label("housyuText", "", 32, palette::kInk, {36, -14, 0});
    housyuTable->addChild(housyuText);
    housyuTable->active = false;
    page.addChild(housyuTable);
}

void PetRoom::buildGrainPanels(ui::Node& page) {
    // The meter card turns like a card when tapped; its face switches the meter on and off.
    komeMeterRect = ui::Node::image("komeMeterRect", "pet/meter_panel", kMeterCardWidth, 120);
    komeMeterRect->localPosition = {kMeterCardX, 385, 0};
    auto icon = ui::Node::image("grainIcon", "pet/grain_icon", 48, 48);
    icon->localPosition = {-90, 26, 0};
    komeMeterRect->addChild(icon);
    // The count is written in markup sizes of the reference canvas; drawn twice as large.
    kometubuCountText = label("kometubuCountText", "", 19, palette::kInk, {18, 26, 0});
    kometubuCountText->localScale = {2, 2, 1};
    komeMeterRect->addChild(kometubuCountText);
    kometubuSecText = context_.localiser.followFont(label("kometubuSecText", "", 20, palette::kSoftInk, {0, -14, 0}));
    kometubuSecText->txt().bold = false;
    komeMeterRect->addChild(kometubuSecText);
    komeMeter = ui::Node::create("komeMeter");
    komeMeter->localPosition = {0, -42, 0};
    komeImage = bar(*komeMeter, "pet/meter_track", "pet/meter_fill", kMeterCardWidth - 40, 24, {});
    komeMeter->active = false;
    komeMeterRect->addChild(komeMeter);
    context_.buttons.add(komeMeterRect, kMeterCardWidth, 120, [this] { pet_.grains->KomeMeterTap(); });
    page.addChild(komeMeterRect);
}

void PetRoom::buildButtons(ui::Node& page) {
    auto& buttons = context_.buttons;
    page.addChild(iconButton(buttons, "kisekaeButton", "pet/icon_skins", kIconSize, {kIconX, 385, 0},
                             [this] { pet_.wardrobe->KisekaeOpen(); }));
    page.addChild(iconButton(buttons, "bgButton", "pet/icon_backgrounds", kIconSize, {kIconX, 270, 0},
                             [this] { pet_.backgrounds->BgChangeOpen(); }));
    page.addChild(iconButton(buttons, "bookButton", "pet/icon_book", kIconSize, {kIconX, 155, 0},
                             [this] { pet_.sushiBook.BookOpen(); }));
    AdKometubu = iconButton(buttons, "AdKometubu", "pet/ad_button", 110, {-290, 250, 0}, [this] {
        pet_.gameManager.AdLookKome();
        pet_.adController.RewardStartKometubu();
    });
    page.addChild(AdKometubu);
}

void PetRoom::buildNamingView() {
    auto& localiser = context_.localiser;
    auto root = ui::Node::create("bobblepipName");
    root->addChild(shade(context_.buttons));
    root->addChild(panel("namePanel", 640, 600, {0, 20, 0}));
    auto mascot = ui::Node::image("namePet", "pet/body_1", 220, 220);
    mascot->localPosition = {0, 300, 0};
    root->addChild(mascot);
    root->addChild(localiser.bind(label("heading", "", 38, palette::kInk, {0, 170, 0}), FixedText::SettingsPetName));
    statusText = label("statusText", "", 26, palette::kSoftInk, {0, 95, 0});
    statusText->txt().bold = false;
    root->addChild(localiser.bind(statusText, FixedText::PetStatus));
    inputFieldBobblepip_ = nameField(context_.desktop, context_.buttons, localiser, 460, 80);
    inputFieldBobblepip_->root()->localPosition = {0, 0, 0};
    inputFieldBobblepip_->onSubmit = [this](const std::string&) { pet_.bobblepip->InputTextEnterBobblepip_First_(); };
    root->addChild(inputFieldBobblepip_->root());
    nameInputBobblepip_ = localiser.followFont(label("nameInputBobblepip_", "", 22, palette::kSoftInk, {0, -66, 0}));
    nameInputBobblepip_->txt().bold = false;
    root->addChild(nameInputBobblepip_);
    root->addChild(textButton(context_.buttons, localiser, "nameOk", FixedText::NameConfirm, {.primary = true},
                              {0, -170, 0}, [this] { pet_.bobblepip->InputTextEnterBobblepip_First_(); }));
    root->active = false;
    context_.titleLayer->addChild(root);
    bobblepipName = std::make_unique<ui::View>(context_.tweens, root);
}

std::unique_ptr<ui::View> PetRoom::buildListView(const char* name, FixedText heading, ui::NodePtr& space) {
    auto& localiser = context_.localiser;
    auto root = ui::Node::create(name);
    root->addChild(shade(context_.buttons));
    root->addChild(panel("listPanel", 680, 1010, {0, 0, 0}));
    root->addChild(localiser.bind(label("heading", "", 40, palette::kInk, {0, 440, 0}), heading));
    space = ui::Node::create("space");
    space->localPosition = {0, 20, 0};
    root->addChild(space);
    root->addChild(textButton(context_.buttons, localiser, "close", FixedText::Close, {}, {0, -430, 0}, [this] {
        hideLists();
        pet_.sushiBook.BookClose();
    }));
    root->active = false;
    context_.titleLayer->addChild(root);
    return std::make_unique<ui::View>(context_.tweens, root);
}

void PetRoom::flash(const ui::NodePtr& node, float seconds) {
    // A second flash restarts the first, whose end would otherwise hide the node early.
    auto& tweens = context_.tweens;
    tweens.kill(flashes_[node.get()]);
    node->active = true;
    node->localScale = {1, 1, 1};
    Sequence show;
    show.append(ui::punchScale(node, {kFlashPunch, kFlashPunch, 0}, seconds, 4, 0.5f))
        .appendCallback([weak = std::weak_ptr<ui::Node>(node)] {
            if (auto shown = weak.lock()) shown->active = false;
        })
        .bindTo(node->lifetime());
    flashes_[node.get()] = tweens.play(std::move(show));
}

bool PetRoom::frame(const InputFrame& input) {
    if (!bobblepipName->shown()) return false;
    return inputFieldBobblepip_->handle(input, context_.scene);
}

bool PetRoom::overlayShown() const { return bobblepipName->shown() || kisekaeList->shown() || bgList->shown(); }

void PetRoom::hideLists() {
    kisekaeList->hide();
    bgList->hide();
}

void PetRoom::showGiftCount(int gifts) { housyuText->txt().text = formatN0(gifts); }

// The slot's own node is just the pivot made by petLayer; the picture is its first child. The slot
// has to be from 0 to kPartCount - 1.
ui::ImageVisual& PetRoom::partPicture(int slot) {
    return bobblepipPart[static_cast<std::size_t>(slot)]->children().front()->img();
}

ui::Vec3 PetRoom::speechAnchor() const {
    const float top = pet_.state.myLevel >= 2 ? kEarTipsY : kBabyTopY;
    // From the ground at 360 up to the top is 195 canvas units at level 1 and 294 from level 2 on.
    // If kPetScale times mySize were 1, the anchor would be -330 + 195 + 12 = -123 at level 1 and
    // -24 at level 2.
    const float topAboveFeet = (kGroundY - top) * kPetScale * pet_.state.mySize;
    // The limits catch very small and very large pets: a combined scale of 0.2 at level 1 gives
    // -279, raised to -240, and 2.5 at level 2 gives 417, lowered to 330.
    const float y = std::clamp(kFeetY + topAboveFeet + kSpeechMargin, kSpeechLowest, kSpeechHighest);
    return {0, y, 0};
}

}  // namespace bp
