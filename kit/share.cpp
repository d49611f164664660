#include "kit/share.h"

#include <array>
#include <string_view>

#include "kit/format.h"

namespace bp {
namespace {

struct ShareWords {
    std::string_view prefix, suffix;
};

// Languages 1 to 4 end with one space; the Japanese text does not.
constexpr std::array<ShareWords, 5> kShareWords{{
    {"Bobblepipで", "点もBobblepipった！ #Bobblepip #PipsqueakParade"},
    {"I got", "pt at Pipsqueak Parade! #Bobblepip #PipsqueakParade "},
    {"我获得了", "Pipsqueak Parade! #Bobblepip #PipsqueakParade "},
    {"我獲得了", "Pipsqueak Parade! #Bobblepip #PipsqueakParade "},
    {"Pipsqueak Parade에서 ", "点마리 토끼를 잡은 #Pipsqueaky #Bobblepip #PipsqueakParade "},
}};

}  // namespace

std::string shareText(int language, int score) {
    const ShareWords& words =
        language >= 1 && language <= 4 ? kShareWords[static_cast<std::size_t>(language)] : kShareWords[0];
    return std::string(words.prefix) + formatN0(score) + std::string(words.suffix);
}

}  // namespace bp
