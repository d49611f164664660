// The five language numbers: their faces, names and codes, and the choice from the desktop locale.
#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <vector>

#include "localisation/localise.h"

namespace bp {
namespace {

struct LanguageInfo {
    std::string_view systemName;
    std::string_view shownName;
};

constexpr std::array<LanguageInfo, kLanguageCount> kLanguages{{
    {"Japanese", "日本語"},
    {"English", "English"},
    {"ChineseSimplified", "中文（简体字）"},
    {"ChineseTraditional", "中文（繁体字）"},
    {"Korean", "한국"},
}};

bool inRange(int language) { return language >= 0 && language < kLanguageCount; }

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
    return result;
}

// "zh-Hant-HK" or "zh_TW" -> {"zh", "hant", "hk"}; the encoding and modifier (".UTF-8", "@euro") go.
std::vector<std::string> localeParts(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= locale.size()) {
        const std::size_t end = std::min(locale.find_first_of("-_", start), locale.size());
        parts.push_back(lowered(locale.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

bool hasSubtag(const std::vector<std::string>& parts, std::initializer_list<std::string_view> names) {
    return std::any_of(parts.begin() + 1, parts.end(), [&](const std::string& part) {
        return std::find(names.begin(), names.end(), part) != names.end();
    });
}

std::string chineseVariant(const std::vector<std::string>& parts) {
    // A script subtag decides over the region: zh-Hant-CN is traditional.
    if (hasSubtag(parts, {"hans"})) return "ChineseSimplified";
    if (hasSubtag(parts, {"hant"})) return "ChineseTraditional";
    if (hasSubtag(parts, {"cn", "sg"})) return "ChineseSimplified";
    if (hasSubtag(parts, {"tw", "hk", "mo"})) return "ChineseTraditional";
    return "Chinese";
}

}  // namespace

const char* fontFace(int language) {
    switch (language) {
        case 2:
            return "sc";
        case 3:
            return "tc";
        case 4:
            return "kr";
        default:
            return "jp";
    }
}

std::string_view languageName(int language) {
    return inRange(language) ? kLanguages[static_cast<std::size_t>(language)].shownName : std::string_view{};
}

std::string_view languageCode(int language) {
    return inRange(language) ? kLanguageCodes[static_cast<std::size_t>(language)] : std::string_view{};
}

std::optional<int> languageFromCode(std::string_view code) {
    const auto found = std::find(kLanguageCodes.begin(), kLanguageCodes.end(), code);
    if (found == kLanguageCodes.end()) return std::nullopt;
    return static_cast<int>(found - kLanguageCodes.begin());
}

std::string_view languageColumn(int language) {
    return kLanguageCodes[inRange(language) ? static_cast<std::size_t>(language) : 0];
}

int languageFromSystemName(std::string_view systemName) {
    for (int language = 0; language < kLanguageCount; ++language)
        if (language != static_cast<int>(Language::English) &&
            kLanguages[static_cast<std::size_t>(language)].systemName == systemName)
            return language;
    return static_cast<int>(Language::English);
}

int startLanguage(std::optional<int> forced, std::optional<int> saved, std::string_view locale) {
    if (forced) return *forced;
    if (saved) return *saved;
    return languageFromSystemName(systemLanguageName(locale));
}

std::string systemLanguageName(std::string_view locale) {
    const auto parts = localeParts(locale);
    const std::string& language = parts.front();
    if (language == "ja") return "Japanese";
    if (language == "ko") return "Korean";
    if (language == "en") return "English";
    if (language == "zh") return chineseVariant(parts);
    return "Unknown";
}

}  // namespace bp
