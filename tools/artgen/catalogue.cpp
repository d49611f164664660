// Gathers the pieces, the game interface, the game's icon, the shell pictures, the logos and
// the pet mode.
#include "tools/artgen/catalogue.h"

#include "tools/artgen/app_icon_art.h"
#include "tools/artgen/background_art.h"
#include "tools/artgen/book_art.h"
#include "tools/artgen/frame_art.h"
#include "tools/artgen/grain_art.h"
#include "tools/artgen/icon_art.h"
#include "tools/artgen/logo_art.h"
#include "tools/artgen/pet_art.h"
#include "tools/artgen/pet_ui_art.h"
#include "tools/artgen/piece_art.h"
#include "tools/artgen/showcase_art.h"
#include "tools/artgen/skin_art.h"
#include "tools/artgen/ui_art.h"

namespace artgen {

// Builds the whole picture list by starting from the pieces and moving each group's pictures on
// behind them. The order of the calls is the order of the result, so moving a line reorders the
// manifest. Only the pieces, app icon, logos and showcase depend on the kinds.
PictureList allPictures(const std::vector<KindRow>& kinds) {
    PictureList pictures = piecePictures(kinds);
    // The part is taken by value, so its pictures can be moved out.
    auto append = [&pictures](PictureList part) {
        for (Picture& picture : part) pictures.push_back(std::move(picture));
    };
    append(uiPictures());
    append(appIconPictures(kinds));
    append(logoPictures(kinds));
    append(framePictures());
    append(iconPictures());
    append(showcasePictures(kinds));
    append(petPictures());
    append(skinPictures());
    append(grainPictures());
    append(backgroundPictures());
    append(petInterfacePictures());
    append(bookPictures());
    return pictures;
}

}  // namespace artgen
