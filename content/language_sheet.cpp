/*
 * Converts a parsed table into rows of label cells and texts, with the texts ordered by language
 * number whatever the column order in the file. The header check built by textCells runs inside
 * the table parser, before any row is read, and this is what lets fromTable look up its columns
 * without a failure path. Both entry points must therefore pass the same label columns to the two
 * steps.
 */
#include "content/language_sheet.h"

#include <algorithm>

#include "content/tsv_table.h"

namespace bp::content {
namespace {

// Two names come out as "id" and "field", three as "a", "b" and "c"; an empty list gives an empty
// string.
std::string quotedList(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "\"" : i + 1 == names.size() ? " and \"" : ", \"") + names[i] + "\"";
    return list;
}

// The label columns and every language column must be there; others are passed over.
TsvOptions textCells(const std::vector<std::string>& labelColumns) {
    // Captures the label names by value, because the check is stored in the returned options and
    // runs after this function has ended.
    const auto headerProblem = [labelColumns](const std::vector<std::string>& header) -> std::optional<std::string> {
        const auto has = [&](std::string_view name) { return std::find(header.begin(), header.end(), name) != header.end(); };
        if (!std::all_of(labelColumns.begin(), labelColumns.end(), has))
            return "the header must name the columns " + quotedList(labelColumns);
        for (const std::string_view code : kLanguageCodes)
            if (!has(code)) return "the header is missing the language column \"" + std::string(code) + "\"";
        return std::nullopt;
    };
    return {.header = {}, .requireUtf8 = true, .decodeLineBreaks = true, .headerProblem = headerProblem};
}

}  // namespace

std::optional<LanguageSheet> LanguageSheet::load(const std::filesystem::path& file,
                                                 const std::vector<std::string>& labelColumns, std::string& error) {
    const auto table = TsvTable::load(file, error, textCells(labelColumns));
    if (!table) return std::nullopt;
    return fromTable(*table, labelColumns);
}

std::optional<LanguageSheet> LanguageSheet::parse(const std::string& text, const std::string& sourceName,
                                                  const std::vector<std::string>& labelColumns, std::string& error) {
    const auto table = TsvTable::parse(text, sourceName, error, textCells(labelColumns));
    if (!table) return std::nullopt;
    return fromTable(*table, labelColumns);
}

LanguageSheet LanguageSheet::fromTable(const TsvTable& table, const std::vector<std::string>& labelColumns) {
    std::vector<std::size_t> labels;
    // Dereferenced without a test: the header check has already refused a table that lacks one of
    // these columns or a language column.
    for (const std::string& name : labelColumns) labels.push_back(*table.column(name));
    std::array<std::size_t, kLanguageCount> languages{};
    for (std::size_t language = 0; language < languages.size(); ++language)
        languages[language] = *table.column(std::string(kLanguageCodes[language]));

    LanguageSheet sheet;
    sheet.source = table.source();
    sheet.lastLine = table.lineCount();
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        LanguageSheetRow& sheetRow = sheet.rows.emplace_back();
        sheetRow.line = table.lineOf(row);
        // Labels follow the order of labelColumns, not that of the file, so callers may address
        // them by position.
        for (const std::size_t column : labels) sheetRow.labels.push_back(table.cell(row, column));
        for (std::size_t language = 0; language < languages.size(); ++language)
            sheetRow.texts[language] = table.cell(row, languages[language]);
    }
    return sheet;
}

}  // namespace bp::content
