/*
 * Reads the kinds table into rows whose position equals their kind number, so a caller can index
 * the result by kind. The text and file entry points differ only in how they obtain the table;
 * kindsFrom then checks it from top to bottom and stops at the first fault, recording source, line
 * and reason.
 */
#include "content/kinds_table.h"

#include <array>
#include <charconv>
#include <initializer_list>
#include <utility>

#include "board/rules/puzzle.h"

namespace bp::content {
namespace {

// "#FF8040" parses to the hexadecimal value FF8040, from which the shifts and narrowing casts pick
// 255, 128 and 64.
std::optional<HexColour> parseHexColour(const std::string& text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), value, 16);
    // With the length fixed at seven, reaching the end proves that all six characters are hex
    // digits; "#12 456" stops at the space and is refused.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return HexColour{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(value)};
}

std::optional<std::vector<KindRow>> kindsFrom(const TsvTable& table, TableFault& fault) {
    // Returns a bare nullopt, which converts to the function's optional, so a check can set the
    // fault and leave in one statement.
    const auto failAt = [&](int line, std::string what) {
        fault = {table.source(), line, std::move(what)};
        return std::nullopt;
    };
    std::array<std::size_t, 4> columns{};
    std::size_t next = 0;
    for (const char* name : {"kind", "key", "tema", "sub"}) {
        const auto column = table.column(name);
        if (!column) return failAt(1, std::string("missing column \"") + name + "\"");
        columns[next++] = *column;
    }
    const auto [kindColumn, keyColumn, temaColumn, subColumn] = columns;

    std::vector<KindRow> rows;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        const int line = table.lineOf(row);
        const std::string& kindCell = table.cell(row, kindColumn);
        KindRow kind;
        const auto [end, error] = std::from_chars(kindCell.data(), kindCell.data() + kindCell.size(), kind.kind);
        if (error != std::errc{} || end != kindCell.data() + kindCell.size())
            return failAt(line, "bad kind number \"" + kindCell + "\"");
        // rows.size() is the number due next, so a gap, a repeat or a negative number fails here.
        // A surplus row that continues the numbering passes and is caught by the count after the
        // loop.
        if (kind.kind != static_cast<int>(rows.size()))
            return failAt(line, "kinds must be numbered 0.." + std::to_string(rules::kKindCount - 1) + " in order");
        kind.key = table.cell(row, keyColumn);
        if (kind.key.empty()) return failAt(line, "empty key");
        // Pairs a column with the member it fills, so both colours share one check. The pointers
        // write into kind, which must therefore be moved into rows only afterwards.
        for (auto [column, colour] : {std::pair{temaColumn, &kind.tema}, std::pair{subColumn, &kind.sub}}) {
            const auto parsed = parseHexColour(table.cell(row, column));
            if (!parsed) return failAt(line, "bad colour \"" + table.cell(row, column) + "\" (colours are #RRGGBB)");
            *colour = *parsed;
        }
        rows.push_back(std::move(kind));
    }
    if (rows.size() != static_cast<std::size_t>(rules::kKindCount))
        return failAt(table.lineCount(), "expected " + std::to_string(rules::kKindCount) + " kinds, found " +
                                             std::to_string(rows.size()));
    return rows;
}

}  // namespace

std::optional<std::vector<KindRow>> parseKindsTable(const std::string& text, const std::string& sourceName,
                                                    TableFault& fault) {
    const auto table = TsvTable::parse(text, sourceName, fault);
    if (!table) return std::nullopt;
    return kindsFrom(*table, fault);
}

std::optional<std::vector<KindRow>> loadKindsTable(const std::filesystem::path& file, TableFault& fault) {
    const auto table = TsvTable::load(file, fault);
    if (!table) return std::nullopt;
    return kindsFrom(*table, fault);
}

}  // namespace bp::content
