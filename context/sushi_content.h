// The sushi content the board needs: per-kind theme colours and per-piece levels, decoded
// from data/kinds.tsv and data/nigiri.tsv into a checked structure before the game uses it.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "board/rules/puzzle.h"
#include "platform/ui/node.h"

namespace bp::content {

struct SushiContent {
    std::array<ui::Color, rules::kKindCount> temaColor{};
    std::array<ui::Color, rules::kKindCount> subColor{};
    std::array<std::string, rules::kKindCount> kindKey{};
    std::array<int, rules::kSushiCount> level{};

    // Picture of piece `index` (kind * 6 + rank).
    static std::string piecePicture(int index);
};

// Loads both tables from `dataDir`; nullopt with `error` naming file and line on any fault.
std::optional<SushiContent> loadSushiContent(const std::filesystem::path& dataDir, std::string& error);

}  // namespace bp::content
