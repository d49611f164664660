// What one controller folder asks of another, each a small interface its owner implements;
// the scene hands the implementations over, so no controller folder includes a sibling.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "board/rules/puzzle.h"
#include "platform/ui/node.h"

namespace bp {

// The message popups (book/): the sushi popup, a numbered message, a skin, the pet's speech.
class MessagePopups {
public:
    virtual void Pop(int i) = 0;
    virtual void PopMess(int i) = 0;
    virtual void PopKiseake(int i) = 0;
    virtual void PopUsa(int i, ui::Color c) = 0;

protected:
    ~MessagePopups() = default;
};

// The sushi book (book/) and the one list of nodes that the book and the pet's lists share.
class SushiBookDoor {
public:
    virtual void BookOpen() = 0;
    // Destroys every node of the shared list and empties it.
    virtual void BookClose() = 0;
    // The tap on a sushi entry anywhere: the popup of a reached piece.
    virtual void Touch(int id) = 0;
    virtual std::vector<ui::NodePtr>& sharedNodeList() = 0;

protected:
    ~SushiBookDoor() = default;
};

// The advertisements a player asks for (ads/): the retry advertisement and the rice one.
class AdRequests {
public:
    virtual void RewardStart() = 0;
    virtual void RewardStartKometubu() = 0;

protected:
    ~AdRequests() = default;
};

// Where a finished game's score goes (online/).
class ScorePosts {
public:
    virtual void UpdatePlayerStatistics(int point) = 0;
    virtual void PostGameResult(const std::string& gameId, const std::string& transcript, int score) = 0;

protected:
    ~ScorePosts() = default;
};

// What others read of the puzzle board (board/).
class BoardProgress {
public:
    // Every sushi reached in any game.
    virtual const std::array<bool, rules::kSushiCount>& reachedEver() const = 0;
    virtual bool ended() const = 0;

protected:
    ~BoardProgress() = default;
};

// The pet mode (pet/) as the shell and the popups see it.
class PetPeer {
public:
    virtual void BobblepipModeStart() = 0;
    // The settings page's rename of the pet.
    virtual void InputTextBobblepipEnter(const std::string& typed) = 0;
    virtual const std::string& petName() const = 0;
    // The name as the speech popup shows it, and where the speech bubble points.
    virtual std::string shownPetName() const = 0;
    virtual ui::Vec3 speechAnchor() const = 0;

protected:
    ~PetPeer() = default;
};

// The settings page's label of the pet's name (shell/), which the pet mode keeps current.
class PetNameLabel {
public:
    virtual void showPetName(const std::string& name) = 0;

protected:
    ~PetNameLabel() = default;
};

}  // namespace bp
