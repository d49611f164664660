// Fixed interface texts by key, one column per language, from data/ui_texts.tsv.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace bp::content {

inline constexpr int kLanguageCount = 5;  // ja, en, zh-Hans, zh-Hant, ko

class UiTexts {
public:
    static std::optional<UiTexts> load(const std::filesystem::path& file, std::string& error);

    // An unknown key or an empty cell gives "" and logs one error naming the table and key.
    const std::string& text(const std::string& key, int language) const;

private:
    std::string source_;
    std::map<std::string, std::array<std::string, kLanguageCount>> rows_;
};

}  // namespace bp::content
