// Parsing of data/kinds.tsv.
#include "tools/artgen/kinds_table.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace artgen {

namespace {

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t')) cells.push_back(cell);
    return cells;
}

[[noreturn]] void fail(int lineNumber, const std::string& why) {
    throw std::runtime_error("kinds table line " + std::to_string(lineNumber) + ": " + why);
}

Rgb colourCell(const std::string& cell, int lineNumber) {
    const auto colour = parseHexColour(cell);
    if (!colour) fail(lineNumber, "bad colour \"" + cell + "\"");
    return *colour;
}

}  // namespace

std::vector<KindRow> parseKindsTable(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::vector<KindRow> rows;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNumber == 1 || line.empty()) continue;
        const auto cells = splitTabs(line);
        if (cells.size() != 4) fail(lineNumber, "expected 4 tab-separated cells");
        KindRow row;
        try {
            row.kind = std::stoi(cells[0]);
        } catch (const std::exception&) {
            fail(lineNumber, "bad kind number \"" + cells[0] + "\"");
        }
        if (row.kind != static_cast<int>(rows.size())) fail(lineNumber, "kinds must be numbered 0..7 in order");
        if (cells[1].empty()) fail(lineNumber, "empty key");
        row.key = cells[1];
        row.tema = colourCell(cells[2], lineNumber);
        row.sub = colourCell(cells[3], lineNumber);
        rows.push_back(row);
    }
    if (rows.size() != kKindCount) {
        throw std::runtime_error("kinds table: expected " + std::to_string(kKindCount) + " kinds, found " +
                                 std::to_string(rows.size()));
    }
    return rows;
}

std::vector<KindRow> loadKindsTable(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read kinds table " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return parseKindsTable(text.str());
}

}  // namespace artgen
