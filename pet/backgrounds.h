// The pet room's backgrounds: the list to choose from (locked ones black, the chosen one
// marked), showing the chosen one, and the daily gift of a new one.
#pragma once

#include <vector>

#include "platform/ui/node.h"

namespace bp {

class PetMode;
struct GameContext;
class Backgrounds;

struct BgNode {
    void Init(Backgrounds& backgrounds, int i);
    void Tap();

    int id = 0;
    Backgrounds* gameManager = nullptr;
    ui::NodePtr root, image, lockIcon, setIcon;
};

class Backgrounds {
public:
    // A portrait frame around the background at three quarters of its picture's size.
    static constexpr float kNodeWidth = 147, kNodeHeight = 252;
    static constexpr int kColumns = 4;

    explicit Backgrounds(PetMode& pet);

    // Opens the list; the nodes of any list opened before are removed first.
    void BgChangeOpen();
    void BgChange();
    void BgChange_(int i);
    // At most one new background per start, once a day has passed since the last gift.
    void dailyGift();
    const std::vector<BgNode>& nodes() const { return nodes_; }

    PetMode& pet;

private:
    GameContext& context_;
    std::vector<BgNode> nodes_;
};

}  // namespace bp
