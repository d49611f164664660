// The title logo, one picture per language: lettering, the mascot peeking out and sparkles.
#pragma once

#include <vector>

#include "tools/artgen/kinds_table.h"
#include "tools/artgen/picture.h"

namespace artgen {

constexpr int kLogoWidth = 560;  // logical
constexpr int kLogoHeight = 260;

// "ui/title_logo_<language code>.png" for ja, en, zh-Hans, zh-Hant and ko.
PictureList logoPictures(const std::vector<KindRow>& kinds);

}  // namespace artgen
