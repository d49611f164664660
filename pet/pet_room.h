// The pet room on the title menu's second page: the background, the Bobblepip with its part
// slots, the status and gift panels, the grain area with its counter, countdown and meter,
// the naming view and the two list views of skins and backgrounds.
#pragma once

#include <array>
#include <map>
#include <memory>

#include "localisation/fixed_texts.h"
#include "platform/core/input.h"
#include "platform/tween/tween.h"
#include "platform/ui/views.h"
#include "platform/ui/widgets.h"

namespace bp {

class PetMode;
struct GameContext;

class PetRoom {
public:
    static constexpr int kPartCount = 13;
    // The pet's pictures share one 400 x 400 canvas, drawn here at 600 x 600.
    static constexpr float kCanvasSize = 400;
    static constexpr float kPetScale = 1.5f;

    PetRoom(PetMode& pet, ui::Node& page);

    // Shows a node that hides itself when its little animation ends (effects, marks, mouth).
    void flash(const ui::NodePtr& node, float seconds);
    bool frame(const InputFrame& input);
    bool overlayShown() const;
    void hideLists();
    void showGiftCount(int gifts);
    // Where the tip of the speech bubble's tail goes: just above the pet's head, ears included,
    // at its current level and size.
    ui::Vec3 speechAnchor() const;
    // The picture of a part slot (the slot itself is the pivot it turns about).
    ui::ImageVisual& partPicture(int slot);

    ui::NodePtr bg;
    ui::NodePtr bobblepipObj, bobblepipRect, bobblepipImg, touchArea;
    std::array<ui::NodePtr, kPartCount> bobblepipPart;
    ui::NodePtr bobblepipEff, bobblepip_paku;
    ui::NodePtr myNameText, myLvText, myExText, haveText, myBar;
    ui::NodePtr housyuTable, housyuText, housyuButton;
    ui::NodePtr kometubuSpace, kometubuCountText, kometubuSecText, komeImage, komeMeterRect, komeMeter;
    ui::NodePtr AdKometubu;  // the rice advertisement: grains up to the full store

    // Naming view; its message line is the fixed pet text that a death replaces.
    ui::NodePtr statusText, nameInputBobblepip_;
    std::unique_ptr<ui::TextField> inputFieldBobblepip_;
    std::unique_ptr<ui::View> bobblepipName;

    ui::NodePtr kisekaeSpace, bgSpace;
    std::unique_ptr<ui::View> kisekaeList, bgList;

private:
    void buildPet(ui::Node& page);
    ui::NodePtr petLayer(const std::string& name, const std::string& picture, float pivotX, float pivotY);
    void buildStatusPanel(ui::Node& page);
    void buildGrainPanels(ui::Node& page);
    void buildButtons(ui::Node& page);
    void buildNamingView();
    std::unique_ptr<ui::View> buildListView(const char* name, FixedText heading, ui::NodePtr& space);

    PetMode& pet_;
    GameContext& context_;
    std::map<const ui::Node*, TweenId> flashes_;
};

}  // namespace bp
