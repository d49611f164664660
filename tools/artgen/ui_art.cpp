// Interface pictures.
#include "tools/artgen/ui_art.h"

namespace artgen {

PictureList uiPictures(const std::vector<KindRow>&) { return {}; }

}  // namespace artgen
