/*
 * Turns a table of translated texts into a grid indexed by row, field and language, then answers
 * lookups from it. Both entry points parse with the same options and pass the table to fromTable,
 * which finds the columns once, checks the rows and fills a staged object, so a failed load hands
 * back no half-filled sheet. Afterwards text() serves the lookups and turns a gap into an empty
 * string and a log entry.
 */
#include "book/text_sheets.h"

#include <algorithm>
#include <charconv>

#include "app/content/tsv_table.h"
#include "platform/log.h"

namespace bp {
namespace {

// from_chars stops at the first character it cannot use, so the end check is what rejects "12x".
// An empty cell, a leading space or a plus sign gives an error code. A minus sign does parse,
// which is why the caller also tests for negative ids.
bool parseId(const std::string& text, int& out) {
    const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), out);
    return fault == std::errc{} && end == text.data() + text.size();
}

// No exact header is asked for, because fromTable looks its columns up by name: their order is
// free and extra columns are ignored.
const content::TsvOptions kSheetOptions{.header = {}, .requireUtf8 = true, .decodeLineBreaks = true};

}  // namespace

std::optional<TextSheets> TextSheets::load(const std::filesystem::path& file, std::vector<std::string> fields,
                                           int maxRows, std::string& error) {
    const auto table = content::TsvTable::load(file, error, kSheetOptions);
    if (!table) return std::nullopt;
    return fromTable(*table, std::move(fields), maxRows, error);
}

std::optional<TextSheets> TextSheets::parse(const std::string& text, const std::string& sourceName,
                                            std::vector<std::string> fields, int maxRows, std::string& error) {
    const auto table = content::TsvTable::parse(text, sourceName, error, kSheetOptions);
    if (!table) return std::nullopt;
    return fromTable(*table, std::move(fields), maxRows, error);
}

std::optional<TextSheets> TextSheets::fromTable(const content::TsvTable& table, std::vector<std::string> fields,
                                                int maxRows, std::string& error) {
    const std::string& sourceName = table.source();
    std::array<std::size_t, kLanguageCount> languageColumns{};
    const auto idColumn = table.column("id"), fieldColumn = table.column("field");
    if (!idColumn || !fieldColumn) {
        error = sourceName + ":1: the header must name the columns id and field";
        return std::nullopt;
    }
    for (int language = 0; language < kLanguageCount; ++language) {
        const auto column = table.column(std::string(languageColumn(language)));
        if (!column) {
            error = sourceName + ":1: missing the language column \"" + std::string(languageColumn(language)) + "\"";
            return std::nullopt;
        }
        languageColumns[static_cast<std::size_t>(language)] = *column;
    }

    TextSheets staged;
    staged.source_ = sourceName;
    staged.fields_ = std::move(fields);
    // Holds the id and field pairs read so far. The grid cannot reveal a duplicate by itself,
    // since a cell filled with an empty text looks the same as one not filled yet.
    std::set<std::pair<int, int>> seen;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        const std::string where = sourceName + ":" + std::to_string(table.lineOf(row)) + ": ";
        int id = -1;
        if (!parseId(table.cell(row, *idColumn), id) || id < 0 || id >= maxRows) {
            error = where + "id must be 0.." + std::to_string(maxRows - 1);
            return std::nullopt;
        }
        const std::string& fieldName = table.cell(row, *fieldColumn);
        const auto field = std::find(staged.fields_.begin(), staged.fields_.end(), fieldName);
        if (field == staged.fields_.end()) {
            error = where + "unknown field \"" + fieldName + "\"";
            return std::nullopt;
        }
        const int fieldIndex = static_cast<int>(field - staged.fields_.begin());
        if (!seen.emplace(id, fieldIndex).second) {
            error = where + "id " + std::to_string(id) + " has its " + fieldName + " twice";
            return std::nullopt;
        }
        // Rows may come in any id order, so the grid grows to the highest id so far: id 5 first
        // makes six rows, and a later id 2 fits without resizing. The maxRows check above bounds
        // this growth.
        if (static_cast<int>(staged.rows_.size()) <= id)
            staged.rows_.resize(static_cast<std::size_t>(id) + 1, std::vector<Cells>(staged.fields_.size()));
        // Taken after the resize, which may move the rows and would leave an earlier reference
        // dangling.
        Cells& cells = staged.rows_[static_cast<std::size_t>(id)][static_cast<std::size_t>(fieldIndex)];
        for (std::size_t language = 0; language < cells.size(); ++language)
            cells[language] = table.cell(row, languageColumns[language]);
    }
    return staged;
}

const std::string& TextSheets::text(int row, int field, int language) const {
    // Static, because the method returns a reference that must stay valid after the call.
    static const std::string kEmpty;
    const bool languageExists = language >= 0 && language < kLanguageCount;
    const bool rowExists = row >= 0 && row < rowCount();
    const bool fieldExists = field >= 0 && field < static_cast<int>(fields_.size());
    if (languageExists && rowExists && fieldExists) {
        const std::string& text =
            rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)][static_cast<std::size_t>(language)];
        if (!text.empty()) return text;
    }
    // emplace succeeds only for a new combination, so asking again for the same gap does not log
    // again.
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

}  // namespace bp
