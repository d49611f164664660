// Plain-text content tables: tab-separated, a header row naming the columns, one row per
// entry, '#' lines are comments. Parsing reports the file and line of the first fault.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace bp::content {

class TsvTable {
public:
    // Returns nullopt and sets `error` ("FILE:LINE: what") on an unreadable or malformed file.
    static std::optional<TsvTable> load(const std::filesystem::path& file, std::string& error);
    static std::optional<TsvTable> parse(const std::string& text, const std::string& sourceName, std::string& error);

    std::size_t rowCount() const { return rows_.size(); }
    // Column index by header name, or nullopt.
    std::optional<std::size_t> column(const std::string& name) const;
    const std::string& cell(std::size_t row, std::size_t column) const { return rows_[row][column]; }
    // The line of the source file a row came from, for messages.
    int lineOf(std::size_t row) const { return lines_[row]; }
    const std::string& source() const { return source_; }

private:
    std::string source_;
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
    std::vector<int> lines_;
};

}  // namespace bp::content
