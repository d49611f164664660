#include "context/sushi_content.h"

#include <charconv>
#include <vector>

#include "content/kinds_table.h"
#include "content/tsv_table.h"

namespace bp::content {
namespace {

bool parseInt(const std::string& text, int& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size();
}

ui::Color toColor(HexColour colour) { return {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f}; }

// Every piece's level from data/nigiri.tsv: the ids 0..47, each once, in any order.
bool readLevels(const std::filesystem::path& file, std::array<int, rules::kSushiCount>& levels, std::string& error) {
    const auto table = TsvTable::load(file, error);
    if (!table) return false;
    const auto idColumn = table->column("id"), levelColumn = table->column("lv");
    if (!idColumn || !levelColumn) {
        error = table->source() + ":1: missing column \"" + (idColumn ? "lv" : "id") + "\"";
        return false;
    }
    std::vector<bool> seen(levels.size(), false);
    for (std::size_t row = 0; row < table->rowCount(); ++row) {
        const std::string where = table->source() + ":" + std::to_string(table->lineOf(row)) + ": ";
        int id = -1;
        if (!parseInt(table->cell(row, *idColumn), id) || id < 0 || id >= rules::kSushiCount) {
            error = where + "id must be 0.." + std::to_string(rules::kSushiCount - 1);
            return false;
        }
        if (seen[static_cast<std::size_t>(id)]) {
            error = where + "id " + std::to_string(id) + " appears twice";
            return false;
        }
        seen[static_cast<std::size_t>(id)] = true;
        int& level = levels[static_cast<std::size_t>(id)];
        if (!parseInt(table->cell(row, *levelColumn), level) || level < 0) {
            error = where + "lv must be a whole number >= 0";
            return false;
        }
    }
    for (std::size_t id = 0; id < seen.size(); ++id)
        if (!seen[id]) {
            error = table->source() + ": no row for id " + std::to_string(id);
            return false;
        }
    return true;
}

}  // namespace

std::string SushiContent::piecePicture(int index) {
    return "pieces/piece_" + std::to_string(index / rules::kRankCount) + "_" +
           std::to_string(index % rules::kRankCount);
}

std::optional<SushiContent> loadSushiContent(const std::filesystem::path& dataDir, std::string& error) {
    SushiContent staged;
    TableFault fault;
    const auto kinds = loadKindsTable(dataDir / "kinds.tsv", fault);
    if (!kinds) {
        error = fault.shown();
        return std::nullopt;
    }
    for (const KindRow& kind : *kinds) {
        const auto at = static_cast<std::size_t>(kind.kind);
        staged.kindKey[at] = kind.key;
        staged.temaColor[at] = toColor(kind.tema);
        staged.subColor[at] = toColor(kind.sub);
    }
    if (!readLevels(dataDir / "nigiri.tsv", staged.level, error)) return std::nullopt;
    return staged;
}

}  // namespace bp::content
