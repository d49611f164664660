// Content texts in five languages, addressed by row and field: the sushi, skin and background
// tables of data/. A missing row, an empty cell or a language beyond the sheets gives an empty
// text and one logged error, never a crash.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "content/languages.h"

namespace bp::content {

struct LanguageSheet;

class TextSheets {
public:
    // The table has the columns id, field and the five language codes; `fields` names the
    // fields a row may carry, `maxRows` bounds the ids. Returns nullopt with `error`
    // ("FILE:LINE: what") on an unreadable file, a wrong header, an unknown field, a bad or
    // doubled id, or text that is not UTF-8.
    static std::optional<TextSheets> load(const std::filesystem::path& file, std::vector<std::string> fields,
                                          int maxRows, std::string& error);
    static std::optional<TextSheets> parse(const std::string& text, const std::string& sourceName,
                                           std::vector<std::string> fields, int maxRows, std::string& error);

    // Highest id + 1.
    int rowCount() const { return static_cast<int>(rows_.size()); }
    const std::string& text(int row, int field, int language) const;

private:
    static std::optional<TextSheets> fromSheet(const LanguageSheet& sheet, std::vector<std::string> fields, int maxRows,
                                               std::string& error);

    using Cells = std::array<std::string, kLanguageCount>;

    std::string source_;
    std::vector<std::string> fields_;
    std::vector<std::vector<Cells>> rows_;  // [row][field][language]
    mutable std::set<std::tuple<int, int, int>> reported_;
};

}  // namespace bp::content
