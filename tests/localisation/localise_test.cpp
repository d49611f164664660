// Localisation: language choice from the desktop locale, the font rule, reading the two text
// tables by position with their checks, missing texts, and the shipped tables' content and glyphs.
#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "localisation/localise.h"
#include "content/utf8.h"
#include "platform/core/log.h"
#include "platform/sdl/font_cache.h"

namespace bp {
namespace {

struct LocaleCase {
    const char* locale;
    const char* systemName;
    int language;
};

TEST(LanguageChoice, DesktopLocaleGivesSystemNameAndLanguage) {
    const std::vector<LocaleCase> cases{
        {"ja", "Japanese", 0},
        {"ja_JP.UTF-8", "Japanese", 0},
        {"en_GB", "English", 1},
        {"en_US.UTF-8", "English", 1},
        {"zh-Hans-CN", "ChineseSimplified", 2},
        {"zh_CN.UTF-8", "ChineseSimplified", 2},
        {"zh_SG", "ChineseSimplified", 2},
        {"zh-Hant", "ChineseTraditional", 3},
        {"zh_TW", "ChineseTraditional", 3},
        {"zh_HK.UTF-8", "ChineseTraditional", 3},
        {"zh_MO", "ChineseTraditional", 3},
        {"zh-Hant-CN", "ChineseTraditional", 3},
        {"ko-KR", "Korean", 4},
        {"ko_KR", "Korean", 4},
        {"zh", "Chinese", 1},
        {"fr", "Unknown", 1},
        {"C", "Unknown", 1},
        {"", "Unknown", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("locale \"") + c.locale + "\"");
        const std::string systemName = systemLanguageName(c.locale);
        EXPECT_EQ(systemName, c.systemName);
        EXPECT_EQ(languageFromSystemName(systemName), c.language);
    }
}

// The web page asks for the title's font before the game starts: the same rule the game uses.
TEST(LanguageChoice, StartLanguageIsTheForcedThenTheSavedThenTheLocalesLanguage) {
    struct Case {
        std::optional<int> forced, saved;
        const char* locale;
        int language;
    };
    const std::vector<Case> cases{{4, 2, "ja-JP", 4}, {std::nullopt, 2, "ja-JP", 2}, {std::nullopt, std::nullopt, "ja-JP", 0},
                                  {std::nullopt, std::nullopt, "zh-TW", 3}, {std::nullopt, std::nullopt, "fr", 1}};
    for (const auto& c : cases) EXPECT_EQ(startLanguage(c.forced, c.saved, c.locale), c.language) << c.locale;
}

TEST(LanguageChoice, FontRuleGivesTheJapaneseFaceOutsideTheChineseAndKoreanNumbers) {
    const std::vector<std::pair<int, std::string>> cases{{-1, "jp"}, {0, "jp"}, {1, "jp"}, {2, "sc"},
                                                         {3, "tc"}, {4, "kr"},  {5, "jp"}};
    for (const auto& [language, face] : cases) EXPECT_EQ(fontFace(language), face) << "language " << language;
}

TEST(LanguageChoice, NamesAndCodesCoverTheFiveLanguagesAndNothingElse) {
    EXPECT_EQ(languageName(0), "日本語");
    EXPECT_EQ(languageName(2), "中文（简体字）");
    EXPECT_EQ(languageName(3), "中文（繁体字）");
    EXPECT_EQ(languageName(4), "한국");
    EXPECT_EQ(languageName(5), "");
    EXPECT_EQ(languageName(-1), "");
    const std::vector<std::string> codes{"ja", "en", "zh-Hans", "zh-Hant", "ko"};
    for (int language = 0; language < kLanguageCount; ++language)
        EXPECT_EQ(languageCode(language), codes[static_cast<std::size_t>(language)]);
    EXPECT_EQ(languageCode(5), "");
}

// Both tables of a test, written into a fresh folder; cells read "<row>-<code>" unless edited.
class TableFolder {
public:
    TableFolder() : dir_(uniqueFolder()) {
        fixedLines_.push_back("key\tja\ten\tzh-Hans\tzh-Hant\tko");
        for (std::size_t k = 0; k < kFixedTextKeys.size(); ++k) fixedLines_.push_back(row(std::string(kFixedTextKeys[k]), k));
        numberedLines_.push_back("id\tja\ten\tzh-Hans\tzh-Hant\tko");
        for (int id = 0; id < kNumberedTextCount; ++id) numberedLines_.push_back(row(std::to_string(id), static_cast<std::size_t>(id)));
    }
    ~TableFolder() { std::filesystem::remove_all(dir_); }

    static std::string row(const std::string& label, std::size_t position) {
        std::string line = label;
        for (const char* code : {"ja", "en", "zh-Hans", "zh-Hant", "ko"}) line += "\t" + std::to_string(position) + "-" + code;
        return line;
    }

    const std::filesystem::path& path() const { return dir_; }
    // Line 1 is the header; row k is line k + 2.
    std::vector<std::string>& fixedLines() { return fixedLines_; }
    std::vector<std::string>& numberedLines() { return numberedLines_; }

    std::optional<Localise> load(std::string& error) const {
        write(kFixedTableFile, fixedLines_);
        write(kNumberedTableFile, numberedLines_);
        return Localise::load(dir_, error);
    }

private:
    void write(std::string_view name, const std::vector<std::string>& lines) const {
        std::ofstream out(dir_ / name, std::ios::binary);
        for (const auto& line : lines) out << line << "\n";
    }

    // Tests run as parallel processes, so each folder gets a name of its own.
    static std::filesystem::path uniqueFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "localise_test_XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create " << pattern;
        return pattern;
    }

    std::filesystem::path dir_;
    std::vector<std::string> fixedLines_;
    std::vector<std::string> numberedLines_;
};

// Counts error lines while alive.
class ErrorCounter {
public:
    ErrorCounter()
        : sink_([this](LogLevel level, std::string_view text) {
              if (level == LogLevel::Error) lines_.emplace_back(text);
          }) {}
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    ScopedLogSink sink_;
};

TEST(LocaliseTables, TextsAreReadByPositionInTheLanguageColumn) {
    TableFolder folder;
    std::string error;
    const auto localise = folder.load(error);
    ASSERT_TRUE(localise) << error;
    EXPECT_EQ(localise->fixedCount(), static_cast<int>(FixedText::Count));
    EXPECT_EQ(localise->otherCount(), kNumberedTextCount);
    EXPECT_EQ(localise->other(25, 1), "25-en");
    EXPECT_EQ(localise->other(0, 4), "0-ko");
    EXPECT_EQ(localise->fixed(FixedText::PetStatus, 2), "22-zh-Hans");
    EXPECT_EQ(localise->fixed(FixedText::ResultHeading, 3), "33-zh-Hant");
}

TEST(LocaliseTables, LanguageOutsideTheFiveReadsTheJapaneseColumn) {
    TableFolder folder;
    std::string error;
    const auto localise = folder.load(error);
    ASSERT_TRUE(localise) << error;
    EXPECT_EQ(localise->other(7, -1), "7-ja");
    EXPECT_EQ(localise->other(7, 5), "7-ja");
    EXPECT_EQ(localise->fixed(FixedText::Close, 99), "32-ja");
}

TEST(LocaliseTables, CellsDecodeLineBreaksAndKeepTheirSpaces) {
    TableFolder folder;
    folder.numberedLines()[1] = "0\t一行目\\n二行目\tNext in \t下\t下\t다음 ";
    folder.numberedLines().insert(folder.numberedLines().begin() + 1, "# a translator's note");
    folder.fixedLines()[0] = "\xEF\xBB\xBFkey\tja\ten\tzh-Hans\tzh-Hant\tko\r";
    std::string error;
    const auto localise = folder.load(error);
    ASSERT_TRUE(localise) << error;
    EXPECT_EQ(localise->other(0, 0), "一行目\n二行目");
    EXPECT_EQ(localise->other(0, 1), "Next in ");
    EXPECT_EQ(localise->other(0, 4), "다음 ");
}

struct TableFault {
    const char* what;
    std::function<void(TableFolder&)> damage;
    std::string where;    // "FILE:LINE:" the message must start its fault with
    std::string mention;  // a word the message must contain
};

// Line numbers of the fixed table follow from its row count (the header is line 1).
const int kFixedRows = static_cast<int>(FixedText::Count);
std::string fixedLine(int line) { return "localise_fixed.tsv:" + std::to_string(line) + ":"; }

TEST(LocaliseTables, FaultsStopLoadingWithFileAndLine) {
    const std::vector<TableFault> faults{
        {"header without a language", [](TableFolder& f) { f.fixedLines()[0] = "key\tja\ten\tzh-Hans\tzh-Hant"; },
         "localise_fixed.tsv:1:", "header"},
        {"row with a missing cell", [](TableFolder& f) { f.fixedLines()[4] = "tab_puzzle\tパズル\tPuzzle\t游戏\t遊戲"; },
         "localise_fixed.tsv:5:", "cells"},
        {"two fixed rows swapped", [](TableFolder& f) { std::swap(f.fixedLines()[5], f.fixedLines()[6]); },
         "localise_fixed.tsv:6:", "tab_pet"},
        {"last fixed row missing", [](TableFolder& f) { f.fixedLines().pop_back(); }, fixedLine(kFixedRows),
         std::string(kFixedTextKeys.back())},
        {"one fixed row too many",
         [](TableFolder& f) { f.fixedLines().push_back(TableFolder::row("extra", static_cast<std::size_t>(kFixedRows))); },
         fixedLine(kFixedRows + 2), "too many"},
        {"numbered id disagreeing with its position",
         [](TableFolder& f) { f.numberedLines()[26] = TableFolder::row("26", 25); }, "localise_numbered.tsv:27:", "25"},
        {"numbered row missing in the middle",
         [](TableFolder& f) { f.numberedLines().erase(f.numberedLines().begin() + 11); }, "localise_numbered.tsv:12:",
         "10"},
        {"numbered table short of rows", [](TableFolder& f) { f.numberedLines().resize(30); },
         "localise_numbered.tsv:30:", "29"},
        {"cell that is not UTF-8", [](TableFolder& f) { f.numberedLines()[3] = "2\t\x82\xa0\ten\tzh\tzh\tko"; },
         "localise_numbered.tsv:4:", "UTF-8"},
        {"empty file", [](TableFolder& f) { f.numberedLines().clear(); }, "localise_numbered.tsv:1:", "header"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.what);
        TableFolder folder;
        fault.damage(folder);
        std::string error;
        EXPECT_FALSE(folder.load(error));
        EXPECT_NE(error.find(fault.where + " "), std::string::npos) << error;
        EXPECT_NE(error.find(fault.mention), std::string::npos) << error;
    }
}

TEST(LocaliseTables, MissingTableFileIsNamed) {
    const TableFolder unwritten;
    std::string error;
    EXPECT_FALSE(Localise::load(unwritten.path(), error));
    EXPECT_NE(error.find("localise_fixed.tsv:1: cannot be read"), std::string::npos) << error;
}

struct MissingText {
    const char* what;
    std::function<const std::string&(const Localise&, int language)> read;
    std::string logged;
};

TEST(LocaliseTables, MissingOrEmptyTextGivesEmptyAndOneErrorPerRowAndLanguage) {
    const std::vector<MissingText> cases{
        {"id past the last row", [](const Localise& l, int language) -> const std::string& { return l.other(31, language); },
         "text missing: localise_numbered.tsv row 31 (en)"},
        {"negative id", [](const Localise& l, int language) -> const std::string& { return l.other(-1, language); },
         "text missing: localise_numbered.tsv row -1 (en)"},
        {"fixed element without a row",
         [](const Localise& l, int language) -> const std::string& { return l.fixed(FixedText::Count, language); },
         "text missing: localise_fixed.tsv row " + std::to_string(kFixedRows) + " (en)"},
        {"empty numbered cell", [](const Localise& l, int language) -> const std::string& { return l.other(9, language); },
         "text empty: localise_numbered.tsv row 9 (en)"},
        {"empty fixed cell",
         [](const Localise& l, int language) -> const std::string& { return l.fixed(FixedText::TabPet, language); },
         "text empty: localise_fixed.tsv row 4 \"tab_pet\" (en)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TableFolder folder;
        folder.numberedLines()[10] = "9\t\t\t\t\t";
        folder.fixedLines()[5] = "tab_pet\t\t\t\t\t";
        std::string error;
        const auto localise = folder.load(error);
        ASSERT_TRUE(localise) << error;
        ErrorCounter errors;
        EXPECT_EQ(c.read(*localise, 1), "");
        EXPECT_EQ(c.read(*localise, 1), "");
        ASSERT_EQ(errors.lines().size(), 1u);
        EXPECT_EQ(errors.lines()[0], c.logged);
        EXPECT_EQ(c.read(*localise, 4), "");
        EXPECT_EQ(errors.lines().size(), 2u) << "another language is another report";
    }
}

// Every numbered text a handler asks for; 9, 10, 11, 13 and 14 are never shown.
std::vector<int> requestedIds() {
    std::vector<int> ids;
    for (int id = 0; id < kNumberedTextCount; ++id)
        if (id != 9 && id != 10 && id != 11 && id != 13 && id != 14) ids.push_back(id);
    return ids;
}

std::optional<Localise> shippedTables() {
    std::string error;
    auto localise = Localise::load(BOBBLEPIP_CONTENT_DIR, error);
    if (!localise) ADD_FAILURE() << error;
    return localise;
}

TEST(ShippedTables, LoadWithATextForEveryRequestInEveryLanguage) {
    const auto shipped = shippedTables();
    ASSERT_TRUE(shipped);
    const Localise& localise = *shipped;
    ASSERT_EQ(localise.fixedCount(), static_cast<int>(FixedText::Count));
    ASSERT_EQ(localise.otherCount(), kNumberedTextCount);
    ErrorCounter errors;
    for (int language = 0; language < kLanguageCount; ++language) {
        for (int k = 0; k < localise.fixedCount(); ++k)
            EXPECT_NE(localise.fixed(static_cast<FixedText>(k), language), "") << kFixedTextKeys[static_cast<std::size_t>(k)] << " in " << language;
        for (const int id : requestedIds()) EXPECT_NE(localise.other(id, language), "") << "text " << id << " in " << language;
    }
    EXPECT_TRUE(errors.lines().empty());
}

// Editors strip spaces at the ends of lines; these texts need theirs to stand apart from the number.
TEST(ShippedTables, TextsNextToANumberKeepTheirSpaceInEnglishAndKorean) {
    const auto shipped = shippedTables();
    ASSERT_TRUE(shipped);
    const Localise& localise = *shipped;
    const int english = static_cast<int>(Language::English);
    const int korean = static_cast<int>(Language::Korean);
    EXPECT_TRUE(localise.other(0, english).ends_with(' ')) << "before \"(12/48)\"";
    EXPECT_TRUE(localise.other(23, english).ends_with(' ')) << "before the seconds";
    EXPECT_TRUE(localise.other(23, korean).ends_with(' ')) << "before the seconds";
    EXPECT_TRUE(localise.other(27, korean).ends_with(' ')) << "before the grains";
    EXPECT_TRUE(localise.other(28, english).starts_with(' ')) << "after the grains";
}

// The faces the renderer opens for a language, regular and bold.
class LanguageFaces {
public:
    explicit LanguageFaces(int language) {
        const sdl::FontFiles files;
        for (const auto& file : {files.regular, files.bold}) {
            if (TTF_Font* face = TTF_OpenFontIndex(file.c_str(), 24, sdl::notoFaceIndex(fontFace(language))))
                faces_.push_back(face);
        }
    }
    ~LanguageFaces() {
        for (TTF_Font* face : faces_) TTF_CloseFont(face);
    }
    bool opened() const { return faces_.size() == 2; }
    // Characters of `text` (line breaks aside) that some face lacks, as "U+XXXX".
    std::string lacking(const std::string& text) const {
        std::string missing;
        const auto codePoints = content::decodeUtf8(text);
        if (!codePoints) return "(not UTF-8)";
        for (const char32_t c : *codePoints) {
            if (c == U'\n') continue;
            for (TTF_Font* face : faces_)
                if (!TTF_GlyphIsProvided32(face, c)) {
                    char name[16];
                    std::snprintf(name, sizeof name, "U+%04X ", static_cast<unsigned>(c));
                    missing += name;
                    break;
                }
        }
        return missing;
    }

private:
    std::vector<TTF_Font*> faces_;
};

TEST(ShippedTables, EveryCharacterIsDrawnByItsLanguagesFace) {
    if (!std::filesystem::exists(sdl::FontFiles{}.regular)) GTEST_SKIP() << "Noto Sans CJK is not installed";
    const auto shipped = shippedTables();
    ASSERT_TRUE(shipped);
    const Localise& localise = *shipped;
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    for (int language = 0; language < kLanguageCount; ++language) {
        const LanguageFaces faces(language);
        ASSERT_TRUE(faces.opened()) << TTF_GetError();
        std::vector<std::pair<std::string, std::string>> shown{
            {"language name", std::string(languageName(language))},
            {"texts the code adds", "分：:()/ 请输入昵称"},
        };
        for (int k = 0; k < localise.fixedCount(); ++k)
            shown.emplace_back(kFixedTextKeys[static_cast<std::size_t>(k)], localise.fixed(static_cast<FixedText>(k), language));
        for (const int id : requestedIds()) shown.emplace_back("text " + std::to_string(id), localise.other(id, language));
        for (const auto& [what, text] : shown)
            EXPECT_EQ(faces.lacking(text), "") << what << " in language " << language << ": " << text;
    }
    TTF_Quit();
}

}  // namespace
}  // namespace bp
