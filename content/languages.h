// The five languages every text table carries, by language number (0 Japanese, 1 English,
// 2 simplified Chinese, 3 traditional Chinese, 4 Korean).
#pragma once

#include <array>
#include <string_view>

namespace bp {

inline constexpr int kLanguageCount = 5;
// A language's column in the text tables, which is also its code in the online profile.
inline constexpr std::array<std::string_view, kLanguageCount> kLanguageCodes{"ja", "en", "zh-Hans", "zh-Hant", "ko"};

}  // namespace bp
