/*
 * Splits tab-separated text into a header and rows of equal width, keeping each row's line number
 * for messages. The four entry points all end in the parse overload that fills a TableFault:
 * loading reads the file first, and the string versions format the fault afterwards. Parsing goes
 * line by line, taking the first line that is neither blank nor a comment as the header, and stops
 * at the first fault.
 */
#include "content/tsv_table.h"

#include <fstream>
#include <sstream>

#include "content/utf8.h"

namespace bp::content {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // some editors write it before the header

// Gives one cell more than there are tabs, so empty cells survive in the middle and at the end.
// After a trailing tab, start equals the line length, for which substr still returns an empty
// string.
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

// Cells write a line break as the two characters \n, which keeps one text on one line.
std::string decodeLineBreaks(std::string text) {
    // The replacement is one character long, so the search resumes right behind the inserted
    // break.
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

// A row as the file holds it, with its tabs visible in a message.
std::string shownWithTabs(const std::vector<std::string>& cells) {
    std::string shown;
    for (std::size_t i = 0; i < cells.size(); ++i) shown += (i == 0 ? "" : "\\t") + cells[i];
    return shown;
}

}  // namespace

std::optional<TsvTable> TsvTable::load(const std::filesystem::path& file, std::string& error, const TsvOptions& options) {
    TableFault fault;
    auto table = load(file, fault, options);
    // The message is written only on failure; after a success the caller's string is unchanged.
    if (!table) error = fault.shown();
    return table;
}

std::optional<TsvTable> TsvTable::parse(const std::string& text, const std::string& sourceName, std::string& error,
                                        const TsvOptions& options) {
    TableFault fault;
    auto table = parse(text, sourceName, fault, options);
    if (!table) error = fault.shown();
    return table;
}

std::optional<TsvTable> TsvTable::load(const std::filesystem::path& file, TableFault& fault, const TsvOptions& options) {
    // Binary mode passes the bytes on unaltered; parse() handles the line ends itself.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fault = {file.string(), 1, "cannot be read"};
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    return parse(buffer.str(), file.string(), fault, options);
}

std::optional<TsvTable> TsvTable::parse(const std::string& text, const std::string& sourceName, TableFault& tableFault,
                                        const TsvOptions& options) {
    const auto fault = [&](int line, const std::string& what) {
        tableFault = {sourceName, line, what};
        return std::nullopt;
    };
    TsvTable table;
    table.source_ = sourceName;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the numbers match what an editor
        // shows.
        const int lineNumber = ++table.lineCount_;
        // Must go before the line is examined, or the mark would become part of the first column's
        // name and column() would not find it.
        if (lineNumber == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
        // Removed before the blank test, so that an empty line with a CRLF end still counts as
        // blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        auto cells = splitTabs(line);
        // An empty header_ means that no header was seen yet. splitTabs returns at least one cell,
        // so the next content line is certain to be treated as a row.
        if (table.header_.empty()) {
            if (!options.header.empty() && cells != options.header)
                return fault(lineNumber, "the header must be \"" + shownWithTabs(options.header) + "\", found \"" +
                                             shownWithTabs(cells) + "\"");
            if (options.headerProblem)
                if (const auto problem = options.headerProblem(cells)) return fault(lineNumber, *problem);
            table.header_ = std::move(cells);
            continue;
        }
        // Equal width is what makes cell() valid for any index that column() returns, as it does
        // no range check.
        if (cells.size() != table.header_.size())
            return fault(lineNumber, "expected " + std::to_string(table.header_.size()) + " tab-separated cells, found " +
                                         std::to_string(cells.size()));
        for (std::size_t column = 0; column < cells.size(); ++column) {
            if (options.requireUtf8 && !decodeUtf8(cells[column]))
                return fault(lineNumber, "the " + table.header_[column] + " cell is not valid UTF-8 (save the file as UTF-8)");
            // Decoded only after the splitting into lines and cells, so a decoded break cannot
            // start a new row.
            if (options.decodeLineBreaks) cells[column] = decodeLineBreaks(std::move(cells[column]));
        }
        table.rows_.push_back(std::move(cells));
        // Grows in step with rows_, which lineOf() relies on.
        table.lines_.push_back(lineNumber);
    }
    if (table.header_.empty()) {
        const std::string expected = options.header.empty() ? "" : " \"" + shownWithTabs(options.header) + "\"";
        return fault(1, "the table has no header row" + expected);
    }
    return table;
}

// Names must match exactly, and the leftmost column wins if a name occurs twice.
std::optional<std::size_t> TsvTable::column(const std::string& name) const {
    for (std::size_t i = 0; i < header_.size(); ++i)
        if (header_[i] == name) return i;
    return std::nullopt;
}

}  // namespace bp::content
