// Plain-text content tables: tab-separated, a header row naming the columns, one row per
// entry, '#' lines are comments. Parsing reports the file and line of the first fault.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bp::content {

// What one kind of table asks beyond the common layout.
struct TsvOptions {
    std::vector<std::string> header;  // when not empty, the header row must be exactly these columns
    bool requireUtf8 = false;         // every cell must be valid UTF-8
    bool decodeLineBreaks = false;    // a cell's two characters \n become a line break
    // Without `header`, when set: what is wrong with the header row, checked before any row.
    std::function<std::optional<std::string>(const std::vector<std::string>& header)> headerProblem;
};

// Where a table is wrong and how, shown as "FILE:LINE: what".
struct TableFault {
    std::string source;
    int line = 0;
    std::string what;
    std::string shown() const { return source + ":" + std::to_string(line) + ": " + what; }
};

class TsvTable {
public:
    // Returns nullopt and sets `error` ("FILE:LINE: what") on an unreadable or malformed file.
    // A byte-order mark before the header and CRLF line ends are accepted.
    static std::optional<TsvTable> load(const std::filesystem::path& file, std::string& error,
                                        const TsvOptions& options = {});
    static std::optional<TsvTable> parse(const std::string& text, const std::string& sourceName, std::string& error,
                                         const TsvOptions& options = {});
    // The same with the fault's line and text apart, for callers that show it their own way.
    static std::optional<TsvTable> load(const std::filesystem::path& file, TableFault& fault, const TsvOptions& options = {});
    static std::optional<TsvTable> parse(const std::string& text, const std::string& sourceName, TableFault& fault,
                                         const TsvOptions& options = {});

    std::size_t rowCount() const { return rows_.size(); }
    // Column index by header name, or nullopt.
    std::optional<std::size_t> column(const std::string& name) const;
    const std::string& cell(std::size_t row, std::size_t column) const { return rows_[row][column]; }
    // The line of the source file a row came from, for messages.
    int lineOf(std::size_t row) const { return lines_[row]; }
    // Lines in the source, for faults found after the last row.
    int lineCount() const { return lineCount_; }
    const std::string& source() const { return source_; }

private:
    std::string source_;
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
    std::vector<int> lines_;
    int lineCount_ = 0;
};

}  // namespace bp::content
