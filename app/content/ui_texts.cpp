/*
 * Turns the interface text table into a map from key to one string per language, and answers
 * lookups by key and language index. load finds each column by its header name, so the file's
 * column order is free, and fills a staged object that is returned only when each row passed. text
 * then hands out references into that map.
 */
#include "app/content/ui_texts.h"

#include <set>

#include "app/content/tsv_table.h"
#include "platform/log.h"

namespace bp::content {
namespace {

// This order fixes the language index used everywhere here: 0 is ja, 4 is ko, both for the cells
// of a row and for the argument of text.
constexpr std::array<const char*, kLanguageCount> kLanguageColumns{"ja", "en", "zh-Hans", "zh-Hant", "ko"};

// Cells write a line break as the two characters \n.
std::string unescapeLineBreaks(std::string text) {
    // The search resumes just past the newline written, so replaced text is not scanned again.
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

}  // namespace

std::optional<UiTexts> UiTexts::load(const std::filesystem::path& file, std::string& error) {
    auto table = TsvTable::load(file, error);
    if (!table) return std::nullopt;
    const auto keyColumn = table->column("key");
    if (!keyColumn) {
        error = file.string() + ":1: missing column \"key\"";
        return std::nullopt;
    }
    std::array<std::size_t, kLanguageCount> columns{};
    for (int l = 0; l < kLanguageCount; ++l) {
        const auto column = table->column(kLanguageColumns[static_cast<std::size_t>(l)]);
        if (!column) {
            error = file.string() + ":1: missing column \"" + kLanguageColumns[static_cast<std::size_t>(l)] + "\"";
            return std::nullopt;
        }
        columns[static_cast<std::size_t>(l)] = *column;
    }
    UiTexts staged;
    staged.source_ = file.filename().string();
    for (std::size_t row = 0; row < table->rowCount(); ++row) {
        const std::string& key = table->cell(row, *keyColumn);
        // Tested before rows_[key] below, which would return the first row's entry and let this
        // row overwrite it.
        if (staged.rows_.count(key)) {
            error = file.string() + ":" + std::to_string(table->lineOf(row)) + ": key \"" + key + "\" appears twice";
            return std::nullopt;
        }
        auto& cells = staged.rows_[key];
        for (int l = 0; l < kLanguageCount; ++l)
            cells[static_cast<std::size_t>(l)] = unescapeLineBreaks(table->cell(row, columns[static_cast<std::size_t>(l)]));
    }
    return staged;
}

const std::string& UiTexts::text(const std::string& key, int language) const {
    // Static because the function returns a reference to it.
    static const std::string empty;
    // Kept for the whole run, so a missing text drawn each frame is logged once per table, key and
    // language.
    static std::set<std::string> reported;
    const auto row = rows_.find(key);
    const bool languageOk = language >= 0 && language < kLanguageCount;
    if (row != rows_.end() && languageOk && !row->second[static_cast<std::size_t>(language)].empty())
        return row->second[static_cast<std::size_t>(language)];
    const std::string what = source_ + " row \"" + key + "\" language " + std::to_string(language);
    if (reported.insert(what).second) Log::error("text missing: " + what);
    return empty;
}

}  // namespace bp::content
