#include "localisation/localise.h"

#include <functional>

#include "content/language_sheet.h"
#include "platform/core/log.h"

namespace bp {
namespace {

constexpr int kFixedTextCount = static_cast<int>(FixedText::Count);

// Rows are addressed by position, so every row's label must name its own position: a swapped,
// missing or doubled row would otherwise show a neighbour's text without a sound.
bool checkRowLabels(const content::LanguageSheet& sheet, const std::filesystem::path& file, int expectedCount,
                    const std::function<std::string(int)>& expectedLabel, std::string& error) {
    const auto fault = [&](int line, const std::string& what) {
        error = file.string() + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    const int count = static_cast<int>(sheet.rows.size());
    for (int row = 0; row < count; ++row) {
        const auto& sheetRow = sheet.rows[static_cast<std::size_t>(row)];
        if (row >= expectedCount)
            return fault(sheetRow.line, "one row too many: the table has " + std::to_string(expectedCount) + " rows");
        if (sheetRow.labels[0] != expectedLabel(row))
            return fault(sheetRow.line, "row " + std::to_string(row) + " must be \"" + expectedLabel(row) +
                                            "\", found \"" + sheetRow.labels[0] + "\" (rows are read by position)");
    }
    if (count < expectedCount)
        return fault(sheet.lastLine, "the table ends after " + std::to_string(count) + " of " +
                                         std::to_string(expectedCount) + " rows; next missing: \"" +
                                         expectedLabel(count) + "\"");
    return true;
}

std::optional<content::LanguageSheet> readChecked(const std::filesystem::path& file, std::string_view labelColumn,
                                                  int expectedCount,
                                                  const std::function<std::string(int)>& expectedLabel,
                                                  std::string& error) {
    auto sheet = content::LanguageSheet::load(file, {std::string(labelColumn)}, error);
    if (!sheet || !checkRowLabels(*sheet, file, expectedCount, expectedLabel, error)) return std::nullopt;
    return sheet;
}

std::string_view tableFile(bool fixed) { return fixed ? kFixedTableFile : kNumberedTableFile; }

}  // namespace

std::optional<Localise> Localise::load(const std::filesystem::path& dataDir, std::string& error) {
    const auto fixedSheet = readChecked(
        dataDir / kFixedTableFile, "key", kFixedTextCount,
        [](int row) { return std::string(kFixedTextKeys[static_cast<std::size_t>(row)]); }, error);
    if (!fixedSheet) return std::nullopt;
    const auto numberedSheet = readChecked(
        dataDir / kNumberedTableFile, "id", kNumberedTextCount, [](int row) { return std::to_string(row); }, error);
    if (!numberedSheet) return std::nullopt;

    Localise staged;
    for (const auto& row : fixedSheet->rows) staged.fixed_.push_back(row.texts);
    for (const auto& row : numberedSheet->rows) staged.other_.push_back(row.texts);
    return staged;
}

const std::string& Localise::fixed(FixedText element, int language) const {
    return cell(Table::Fixed, static_cast<int>(element), language);
}

const std::string& Localise::other(int id, int language) const { return cell(Table::Numbered, id, language); }

const std::string& Localise::cell(Table table, int row, int language) const {
    static const std::string kEmpty;
    const auto& rows = table == Table::Fixed ? fixed_ : other_;
    const int column = language >= 0 && language < kLanguageCount ? language : 0;
    const bool rowExists = row >= 0 && row < static_cast<int>(rows.size());
    if (rowExists) {
        const std::string& text = rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        if (!text.empty()) return text;
    }
    reportOnce(table, row, column, rowExists);
    return kEmpty;
}

void Localise::reportOnce(Table table, int row, int column, bool rowExists) const {
    if (!reported_.emplace(table, row, column).second) return;
    const bool fixed = table == Table::Fixed;
    std::string where = std::string(tableFile(fixed)) + " row " + std::to_string(row);
    if (fixed && row >= 0 && row < kFixedTextCount)
        where += " \"" + std::string(kFixedTextKeys[static_cast<std::size_t>(row)]) + "\"";
    where += " (" + std::string(languageColumn(column)) + ")";
    Log::error(rowExists ? "text empty: " + where : "text missing: " + where);
}

}  // namespace bp
