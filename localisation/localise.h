// The game's texts in five languages: the language numbers and their rules (font, name, backend
// code, choice from the desktop locale) and the two text tables read from data/.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "localisation/fixed_texts.h"
#include "content/languages.h"

namespace bp {

enum class Language : int { Japanese = 0, English = 1, ChineseSimplified = 2, ChineseTraditional = 3, Korean = 4 };

// Renderer face names: "sc" for 2, "tc" for 3, "kr" for 4 and "jp" for every other value
// (English shares the Japanese face).
const char* fontFace(int language);
// Name shown for the language: "日本語", "English", "中文（简体字）", "中文（繁体字）", "한국"; "" outside 0..4.
std::string_view languageName(int language);
// Code sent to the backend profile: "ja", "en", "zh-Hans", "zh-Hant", "ko"; "" outside 0..4.
std::string_view languageCode(int language);
// Language number of a backend code ("ja", "en", "zh-Hans", "zh-Hant", "ko"); nullopt for others.
std::optional<int> languageFromCode(std::string_view code);
// Table column of the language: the backend code, and the Japanese column for values outside 0..4.
std::string_view languageColumn(int language);
// System language name of the platform ("Japanese", "ChineseSimplified", "ChineseTraditional",
// "Korean") -> language number; every other name, "Chinese" included, gives English (1).
int languageFromSystemName(std::string_view systemName);
// Desktop locale ("ja_JP.UTF-8", "zh-Hans-CN", "zh_TW", "ko-KR", "zh", "C", ...) -> system language
// name: "Japanese", "ChineseSimplified", "ChineseTraditional", "Korean", "Chinese" (no script or
// known region), "English", or "Unknown" for anything else.
std::string systemLanguageName(std::string_view locale);
// The language a run starts in: the one forced for the run, else the saved choice, else the
// desktop locale's.
int startLanguage(std::optional<int> forced, std::optional<int> saved, std::string_view locale);

inline constexpr std::string_view kFixedTableFile = "localise_fixed.tsv";
inline constexpr std::string_view kNumberedTableFile = "localise_numbered.tsv";
// Numbered texts 0..30; rows are addressed by position.
inline constexpr int kNumberedTextCount = 31;

class Localise {
public:
    // Reads both tables from `dataDir` into a staged copy and checks them: the header, six cells a
    // row, valid UTF-8, the fixed rows' keys in the order of kFixedTextKeys, the numbered rows'
    // ids equal to their positions, and the row counts. On a fault returns nullopt and sets
    // `error` to "FILE:LINE: what".
    static std::optional<Localise> load(const std::filesystem::path& dataDir, std::string& error);

    // The text of a fixed element or of numbered text `id` in `language` (values outside 0..4
    // read the Japanese column). A row that does not exist or an empty cell gives "" and logs
    // one error naming the table and row, once per table, row and column.
    const std::string& fixed(FixedText element, int language) const;
    const std::string& other(int id, int language) const;

    int fixedCount() const { return static_cast<int>(fixed_.size()); }
    int otherCount() const { return static_cast<int>(other_.size()); }

private:
    using Row = std::array<std::string, kLanguageCount>;
    enum class Table { Fixed, Numbered };

    const std::string& cell(Table table, int row, int language) const;
    void reportOnce(Table table, int row, int column, bool rowExists) const;

    std::vector<Row> fixed_;
    std::vector<Row> other_;
    mutable std::set<std::tuple<Table, int, int>> reported_;
};

}  // namespace bp
