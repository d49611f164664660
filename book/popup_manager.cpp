#include "book/popup_manager.h"

#include <algorithm>

#include "kit/ui_kit.h"
#include "content/content_tables.h"
#include "context/game_context.h"
#include "context/scene_hub.h"
#include "platform/core/log.h"

namespace bp {
namespace {

// The speech bubble spans most of the room; a long name and line are drawn smaller inside it.
constexpr float kBubbleWidth = 640, kBubbleHeight = 110;
// 640 - 40 = 600, which leaves 20 units free on each side of a centred line.
constexpr float kBubbleTextWidth = kBubbleWidth - 40;
constexpr float kTailHeight = 40, kTailDrop = 16;  // the tail hangs below the bubble's middle row
constexpr float kSkinSize = 320;

// A close control over the whole popup: tapping anywhere closes it.
void closeOnTap(GameContext& context, ui::Popup& popup) {
    popup.root->addChild(shade(context.buttons, [&context] { context.popups.closeCurrent(); }));
}

// Creates the label empty, because its text depends on the item shown and is written by the Pop
// method. Bold is switched off after creation to set body text apart from the names.
ui::NodePtr bodyLabel(const std::string& name, float size, ui::Vec3 at) {
    auto node = label(name, "", size, palette::kSoftInk, at);
    node->txt().bold = false;
    return node;
}

}  // namespace

void PopupManager::Init(SceneHub& manager, PetPeer& shownPet) {
    gameManager = &manager;
    pet = &shownPet;
}

void PopupManager::Pop(int i) {
    const auto& pictures = gameManager->bobblepipSp;
    if (i < 0 || i >= static_cast<int>(pictures.size())) {
        Log::error("PopupManager : no sushi piece " + std::to_string(i));
        return;
    }
    m_popup = context_.popups.get("pop");
    if (!m_popup) return;
    const auto& texts = context_.tables.nigiriData;
    const int language = gameManager->LANGUAGE;
    auto& localiser = context_.localiser;
    const auto index = static_cast<std::size_t>(i);
    localiser.write(*m_popup->labels[0], texts.text(i, content::ContentTables::kNigiriName, language));
    localiser.write(*m_popup->labels[1], texts.text(i, content::ContentTables::kNigiriInfo, language));
    m_popup->labels[2]->txt().text = "Lv." + std::to_string(context_.sushi.level[index]);
    m_popup->pictures[0]->img().picture = pictures[index];
    // The popup wears the colours of the kind below the piece's own (kind 0 for kinds 0 and 1).
    const auto kindBelow = static_cast<std::size_t>(std::max(0, i / rules::kRankCount - 1));
    m_popup->pictures[1]->img().color = context_.sushi.temaColor[kindBelow];
    m_popup->pictures[2]->img().color = context_.sushi.subColor[kindBelow];
    context_.popups.show(m_popup);
}

void PopupManager::PopMess(int i) {
    m_popup = context_.popups.get("pop_mess");
    if (!m_popup) return;
    auto& localiser = context_.localiser;
    localiser.write(*m_popup->labels[0], localiser.LocaliseOther(i));
    localiser.write(*m_popup->labels[1], localiser.LocaliseOther(i + 1));
    context_.popups.show(m_popup);
}

void PopupManager::PopKiseake(int i) {
    m_popup = context_.popups.get("pop_kisekae");
    if (!m_popup) return;
    const auto& texts = context_.tables.kisekaeData;
    const int language = gameManager->LANGUAGE;
    auto& localiser = context_.localiser;
    localiser.write(*m_popup->labels[0], texts.text(i, content::ContentTables::kKisekaeName, language));
    localiser.write(*m_popup->labels[1], texts.text(i, content::ContentTables::kKisekaeInfo, language));
    m_popup->pictures[0]->img().picture = content::ContentTables::skinIconPicture(i);
    context_.popups.show(m_popup);
}

void PopupManager::PopUsa(int i, ui::Color c) {
    m_popup = context_.popups.get("pop_Action");
    if (!m_popup) return;
    auto& localiser = context_.localiser;
    for (const auto& text : m_popup->labels) text->txt().text = pet->shownPetName() + localiser.LocaliseOther(i);
    auto& first = m_popup->labels[0]->txt();
    first.font = localiser.LocaliseFont();
    first.color = c;
    m_popup->pictures[1]->img().color = c;
    m_popup->pictures[0]->img().color = c;
    m_popup->root->localPosition =
        pet->speechAnchor() + ui::Vec3{0, kBubbleHeight / 2 + kTailDrop + kTailHeight / 2, 0};
    context_.popups.show(m_popup);
}

void defineMessagePopup(GameContext& context) {
    context.popups.define("pop_mess", [&context] {
        ui::Popup popup;
        popup.root = ui::Node::create("pop_mess");
        popup.root->addChild(shade(context.buttons, [&context] { context.popups.closeCurrent(); }));
        popup.root->addChild(panel("panel", 660, 460));
        auto title = label("label0", "", 38, palette::kInk, {0, 105, 0});
        auto body = label("label1", "", 30, palette::kSoftInk, {0, -25, 0});
        body->txt().bold = false;
        popup.root->addChild(title);
        popup.root->addChild(body);
        popup.root->addChild(iconButton(context.buttons, "close", "ui/close", 72, {255, 165, 0},
                                        [&context] { context.popups.closeCurrent(); }));
        popup.labels = {title, body};
        return popup;
    });
}

void defineBookAndPetPopups(GameContext& context) {
    context.popups.define("pop", [&context] {
        ui::Popup popup;
        popup.root = ui::Node::create("pop");
        closeOnTap(context, popup);
        popup.root->addChild(panel("panel", 600, 760));
        auto back = ui::Node::image("picture1", "book/popup_back", 300, 300);
        back->localPosition = {0, 175, 0};
        auto piece = ui::Node::image("picture0", "", 250, 250);
        piece->localPosition = {0, 185, 0};
        auto level = label("label2", "", 30, palette::kGold, {0, 10, 0});
        auto band = ui::Node::image("picture2", "book/popup_band", 420, 84);
        band->localPosition = {0, -70, 0};
        auto name = label("label0", "", 38, palette::kOnPrimary, {0, -70, 0});
        auto info = bodyLabel("label1", 27, {0, -215, 0});
        for (const auto& node : {back, piece, level, band, name, info}) popup.root->addChild(node);
        popup.labels = {name, info, level};
        popup.pictures = {piece, back, band};
        return popup;
    });
    context.popups.define("pop_kisekae", [&context] {
        ui::Popup popup;
        popup.root = ui::Node::create("pop_kisekae");
        closeOnTap(context, popup);
        popup.root->addChild(panel("panel", 600, 720));
        auto glow = ui::Node::image("glow", "ui/glow", 420, 420);
        glow->localPosition = {0, 140, 0};
        popup.root->addChild(glow);
        auto skin = ui::Node::image("picture0", "", kSkinSize, kSkinSize);
        skin->localPosition = {0, 140, 0};
        auto name = label("label0", "", 40, palette::kInk, {0, -80, 0});
        auto info = bodyLabel("label1", 27, {0, -200, 0});
        for (const auto& node : {skin, name, info}) popup.root->addChild(node);
        popup.labels = {name, info};
        popup.pictures = {skin};
        return popup;
    });
    // The pet's speech: a bubble without a shade, so the pet can still be touched.
    context.popups.define("pop_Action", [&context] {
        ui::Popup popup;
        popup.root = ui::Node::create("pop_Action");
        auto bubble = ui::Node::image("bubble", "pet/speech_bubble", kBubbleWidth, kBubbleHeight);
        bubble->img().slice = 40;
        auto rim = ui::Node::image("picture0", "pet/speech_rim", kBubbleWidth, kBubbleHeight);
        rim->img().slice = 40;
        auto tail = ui::Node::image("picture1", "pet/speech_tail", 48, kTailHeight);
        tail->localPosition = {0, -kBubbleHeight / 2 - kTailDrop, 0};
        auto speech = label("label0", "", 30, palette::kInk, {0, 0, 0});
        speech->txt().maxWidth = kBubbleTextWidth;
        for (const auto& node : {tail, bubble, rim, speech}) popup.root->addChild(node);
        context.buttons.add(bubble, kBubbleWidth, kBubbleHeight, [&context] { context.popups.closeCurrent(); });
        popup.labels = {speech};
        popup.pictures = {rim, tail};
        return popup;
    });
}

}  // namespace bp
