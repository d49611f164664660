/*
 * Loads the kinds and nigiri tables into one SushiContent whose arrays are indexed by id. Each
 * table passes a column check, then readIdRows checks the ids and hands each row to a decoder. The
 * first problem ends the load with nullopt and a message that names the source, so the caller gets
 * complete content or none.
 */
#include "app/content/sushi_content.h"

#include <cctype>
#include <charconv>

#include "app/content/tsv_table.h"

namespace bp::content {
namespace {

// from_chars stops at the first character it cannot use, so the end check is what refuses "12a".
// Empty text, leading spaces and a plus sign fail too. After a refusal out may already hold the
// leading number.
bool parseInt(const std::string& text, int& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc{} && end == text.data() + text.size();
}

bool isHexColor(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return false;
    // The cast is needed because isxdigit is undefined for negative char values.
    for (std::size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

std::string where(const TsvTable& table, std::size_t row) {
    return table.source() + ":" + std::to_string(table.lineOf(row)) + ": ";
}

// Has to pass before the column lookups are dereferenced, as these are empty for a missing name.
bool requireColumns(const TsvTable& table, std::initializer_list<const char*> names, std::string& error) {
    for (const char* name : names)
        if (!table.column(name)) {
            error = table.source() + ":1: missing column \"" + name + "\"";
            return false;
        }
    return true;
}

// Rows must hold the ids 0..count-1, each once; `fill` decodes one row.
template <class Fill>
bool readIdRows(const TsvTable& table, int count, std::string& error, Fill fill) {
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    // The id column is called "kind" in one table and "id" in the other; a table that has both is
    // read by "kind".
    const std::size_t idColumn = *table.column(table.column("kind") ? "kind" : "id");
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        int id = -1;
        // The range check guards the indexing of seen below and of the arrays that the decoders
        // fill.
        if (!parseInt(table.cell(row, idColumn), id) || id < 0 || id >= count) {
            error = where(table, row) + "id must be 0.." + std::to_string(count - 1);
            return false;
        }
        if (seen[static_cast<std::size_t>(id)]) {
            error = where(table, row) + "id " + std::to_string(id) + " appears twice";
            return false;
        }
        seen[static_cast<std::size_t>(id)] = true;
        // The decoder has already written its own error message when it returns false.
        if (!fill(row, id)) return false;
    }
    // Duplicates and foreign ids were refused above, so an unseen id here means that its row is
    // absent.
    for (int id = 0; id < count; ++id)
        if (!seen[static_cast<std::size_t>(id)]) {
            error = table.source() + ": no row for id " + std::to_string(id);
            return false;
        }
    return true;
}

}  // namespace

// Splits the index into quotient and remainder: with a rank count of 4, for example, index 9 would
// give pieces/piece_2_1.
std::string SushiContent::piecePicture(int index) {
    return "pieces/piece_" + std::to_string(index / rules::kRankCount) + "_" +
           std::to_string(index % rules::kRankCount);
}

std::optional<SushiContent> loadSushiContent(const std::filesystem::path& dataDir, std::string& error) {
    // Filled step by step and returned only at the end, so a failure in the second table discards
    // the first as well.
    SushiContent staged;

    auto kinds = TsvTable::load(dataDir / "kinds.tsv", error);
    if (!kinds || !requireColumns(*kinds, {"kind", "key", "tema", "sub"}, error)) return std::nullopt;
    const std::size_t key = *kinds->column("key"), tema = *kinds->column("tema"), sub = *kinds->column("sub");
    const bool kindsOk = readIdRows(*kinds, rules::kKindCount, error, [&](std::size_t row, int id) {
        // Both colours are checked before anything is stored, so parseHexColor gets only text of
        // the #RRGGBB form.
        if (!isHexColor(kinds->cell(row, tema)) || !isHexColor(kinds->cell(row, sub))) {
            error = where(*kinds, row) + "colours must be #RRGGBB";
            return false;
        }
        staged.kindKey[static_cast<std::size_t>(id)] = kinds->cell(row, key);
        staged.temaColor[static_cast<std::size_t>(id)] = ui::parseHexColor(kinds->cell(row, tema));
        staged.subColor[static_cast<std::size_t>(id)] = ui::parseHexColor(kinds->cell(row, sub));
        return true;
    });
    if (!kindsOk) return std::nullopt;

    auto nigiri = TsvTable::load(dataDir / "nigiri.tsv", error);
    if (!nigiri || !requireColumns(*nigiri, {"id", "lv"}, error)) return std::nullopt;
    const std::size_t lv = *nigiri->column("lv");
    const bool nigiriOk = readIdRows(*nigiri, rules::kSushiCount, error, [&](std::size_t row, int id) {
        // parseInt accepts negative numbers, so the sign is checked separately.
        int level = 0;
        if (!parseInt(nigiri->cell(row, lv), level) || level < 0) {
            error = where(*nigiri, row) + "lv must be a whole number >= 0";
            return false;
        }
        staged.level[static_cast<std::size_t>(id)] = level;
        return true;
    });
    if (!nigiriOk) return std::nullopt;
    return staged;
}

}  // namespace bp::content
