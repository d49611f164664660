// The skin list: one node per skin, locked ones as silhouettes, the worn one framed; a touch
// wears or takes off a skin.
#pragma once

#include <vector>

#include "platform/ui/node.h"

namespace bp {

class PetMode;
struct GameContext;
class Wardrobe;

struct KisekaeNode {
    void Init(Wardrobe& wardrobe, int _id);
    void Touch();

    Wardrobe* gameManager = nullptr;
    int id = 0;
    ui::NodePtr root, waku, neta;
};

class Wardrobe {
public:
    static constexpr float kNodeSize = 140;
    static constexpr int kColumns = 4;

    explicit Wardrobe(PetMode& pet);

    // Opens the list; the nodes of any list opened before are removed first.
    void KisekaeOpen();
    const std::vector<KisekaeNode>& nodes() const { return nodes_; }

    PetMode& pet;

private:
    GameContext& context_;
    std::vector<KisekaeNode> nodes_;
};

}  // namespace bp
