/*
 * Turns one tab-separated table into rows of a label and a text per language. The expected header
 * is built from the label column and languageColumn in language-number order, which is what lets
 * the copy loop address cells by position.
 */
#include "app/localisation/localise_sheet.h"

#include "app/content/tsv_table.h"

namespace bp::localisation {

std::optional<Sheet> readSheet(const std::filesystem::path& file, std::string_view labelColumn, std::string& error) {
    content::TsvOptions options{.header = {std::string(labelColumn)}, .requireUtf8 = true, .decodeLineBreaks = true};
    for (int language = 0; language < kLanguageCount; ++language) options.header.emplace_back(languageColumn(language));
    const auto table = content::TsvTable::load(file, error, options);
    if (!table) return std::nullopt;
    Sheet sheet;
    sheet.lastLine = table->lineCount();
    for (std::size_t row = 0; row < table->rowCount(); ++row) {
        SheetRow& sheetRow = sheet.rows.emplace_back();
        sheetRow.line = table->lineOf(row);
        sheetRow.label = table->cell(row, 0);
        // The label takes cell 0, so Korean, language 4, comes from cell 5.
        for (std::size_t language = 0; language < sheetRow.texts.size(); ++language)
            sheetRow.texts[language] = table->cell(row, language + 1);
    }
    return sheet;
}

}  // namespace bp::localisation
