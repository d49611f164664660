#include "content/text_sheets.h"

#include <algorithm>
#include <charconv>

#include "content/language_sheet.h"
#include "platform/core/log.h"

namespace bp::content {
namespace {

// Accepts a cell only if the whole of it is a number that fits an int, so "3a", an empty cell and
// an oversized number are all refused. The range is left to the caller.
bool parseId(const std::string& text, int& out) {
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), out);
    return fault == std::errc{} && end == text.data() + text.size();
}

// The order matters: fromSheet reads the id from labels[0] and the field name from labels[1].
const std::vector<std::string> kLabelColumns{"id", "field"};

}  // namespace

std::optional<TextSheets> TextSheets::load(const std::filesystem::path& file, std::vector<std::string> fields,
                                           int maxRows, std::string& error) {
    const auto sheet = LanguageSheet::load(file, kLabelColumns, error);
    if (!sheet) return std::nullopt;
    return fromSheet(*sheet, std::move(fields), maxRows, error);
}

std::optional<TextSheets> TextSheets::parse(const std::string& text, const std::string& sourceName,
                                            std::vector<std::string> fields, int maxRows, std::string& error) {
    const auto sheet = LanguageSheet::parse(text, sourceName, kLabelColumns, error);
    if (!sheet) return std::nullopt;
    return fromSheet(*sheet, std::move(fields), maxRows, error);
}

// Works on a staged object and returns at the first fault, so the caller gets either the complete
// sheets or nothing.
std::optional<TextSheets> TextSheets::fromSheet(const LanguageSheet& sheet, std::vector<std::string> fields, int maxRows,
                                                std::string& error) {
    TextSheets staged;
    staged.source_ = sheet.source;
    staged.fields_ = std::move(fields);
    std::set<std::pair<int, int>> seen;
    for (const LanguageSheetRow& row : sheet.rows) {
        const std::string where = sheet.source + ":" + std::to_string(row.line) + ": ";
        int id = -1;
        if (!parseId(row.labels[0], id) || id < 0 || id >= maxRows) {
            error = where + "id must be 0.." + std::to_string(maxRows - 1);
            return std::nullopt;
        }
        const std::string& fieldName = row.labels[1];
        const auto field = std::find(staged.fields_.begin(), staged.fields_.end(), fieldName);
        if (field == staged.fields_.end()) {
            error = where + "unknown field \"" + fieldName + "\"";
            return std::nullopt;
        }
        // The position in the caller's list becomes the field number that text() expects: with
        // {"name", "info"}, "info" is 1.
        const int fieldIndex = static_cast<int>(field - staged.fields_.begin());
        if (!seen.emplace(id, fieldIndex).second) {
            error = where + "id " + std::to_string(id) + " has its " + fieldName + " twice";
            return std::nullopt;
        }
        // Ids skipped by the file become rows of empty cells. If only ids 0 and 3 occur,
        // rowCount() is 4, and asking for row 1 logs "text empty" rather than "text missing".
        if (static_cast<int>(staged.rows_.size()) <= id)
            staged.rows_.resize(static_cast<std::size_t>(id) + 1, std::vector<Cells>(staged.fields_.size()));
        staged.rows_[static_cast<std::size_t>(id)][static_cast<std::size_t>(fieldIndex)] = row.texts;
    }
    return staged;
}

// The reference points into the grid or to the static empty string, so a caller that keeps it must
// not outlive this object.
const std::string& TextSheets::text(int row, int field, int language) const {
    static const std::string kEmpty;
    const bool languageExists = language >= 0 && language < kLanguageCount;
    const bool rowExists = row >= 0 && row < rowCount();
    const bool fieldExists = field >= 0 && field < static_cast<int>(fields_.size());
    // All three indexes must be in range before the grid is touched, since operator[] does no
    // checking.
    if (languageExists && rowExists && fieldExists) {
        const std::string& text =
            rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)][static_cast<std::size_t>(language)];
        if (!text.empty()) return text;
    }
    // reported_ is mutable so that this const lookup can record what it has logged.
    if (reported_.emplace(row, field, language).second) {
        const std::string fieldName = fieldExists ? fields_[static_cast<std::size_t>(field)] : std::to_string(field);
        const std::string where = source_ + " row " + std::to_string(row) + " " + fieldName + " (language " +
                                  std::to_string(language) + ")";
        if (!languageExists)
            Log::error("text missing: no sheet for the language: " + where);
        else
            Log::error((rowExists ? "text empty: " : "text missing: ") + where);
    }
    return kEmpty;
}

}  // namespace bp::content
