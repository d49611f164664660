/*
 * Reads tab-separated text into a header and rows of equal width, keeping each row's line number
 * for error messages. load reads the whole file and passes it to parse, which stops at the first
 * row of the wrong width.
 */
#include "app/content/tsv_table.h"

#include <fstream>
#include <sstream>

namespace bp::content {
namespace {

// Empty cells are kept: two tabs in a row give an empty cell between them, and a trailing tab
// gives an empty last one.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return cells;
        start = tab + 1;
    }
}

}  // namespace

std::optional<TsvTable> TsvTable::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parse(buffer.str(), file.string(), error);
}

std::optional<TsvTable> TsvTable::parse(const std::string& text, const std::string& sourceName, std::string& error) {
    TsvTable table;
    table.source_ = sourceName;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so messages show the line as seen in
        // an editor.
        ++lineNumber;
        // The file is opened in binary mode, so a Windows line end leaves a carriage return that
        // would otherwise join the last cell.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        auto cells = splitTabs(line);
        if (table.header_.empty()) {
            table.header_ = std::move(cells);
            continue;
        }
        if (cells.size() != table.header_.size()) {
            error = sourceName + ":" + std::to_string(lineNumber) + ": expected " +
                    std::to_string(table.header_.size()) + " tab-separated cells, found " +
                    std::to_string(cells.size());
            return std::nullopt;
        }
        table.rows_.push_back(std::move(cells));
        // Kept in step with rows_, one number per row.
        table.lines_.push_back(lineNumber);
    }
    if (table.header_.empty()) {
        error = sourceName + ":1: the table has no header row";
        return std::nullopt;
    }
    return table;
}

// If a name appears twice in the header, the leftmost column wins.
std::optional<std::size_t> TsvTable::column(const std::string& name) const {
    for (std::size_t i = 0; i < header_.size(); ++i)
        if (header_[i] == name) return i;
    return std::nullopt;
}

}  // namespace bp::content
