// A table of texts in the five languages: label columns that say what a row is (a key, an id,
// an id and a field), then one column per language, named by its code. Line breaks written as
// \n in a cell are decoded; every cell must be valid UTF-8.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/languages.h"

namespace bp::content {

class TsvTable;

struct LanguageSheetRow {
    int line = 0;                                   // line of the file, for messages
    std::vector<std::string> labels;                // the label cells, in the order asked for
    std::array<std::string, kLanguageCount> texts;  // by language number
};

struct LanguageSheet {
    std::string source;
    std::vector<LanguageSheetRow> rows;
    int lastLine = 0;  // lines in the file, for faults found after the last row

    // Returns nullopt and sets `error` ("FILE:LINE: what") for an unreadable file, a header
    // without one of `labelColumns` or of the language columns, a row with another number of
    // cells, or a cell that is not valid UTF-8.
    static std::optional<LanguageSheet> load(const std::filesystem::path& file,
                                             const std::vector<std::string>& labelColumns, std::string& error);
    static std::optional<LanguageSheet> parse(const std::string& text, const std::string& sourceName,
                                              const std::vector<std::string>& labelColumns, std::string& error);

private:
    static LanguageSheet fromTable(const TsvTable& table, const std::vector<std::string>& labelColumns);
};

}  // namespace bp::content
