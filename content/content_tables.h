// The texts of the sushi book and the pet mode: sushi names and descriptions, skin names and
// descriptions, background names. The number of skins and backgrounds comes from these tables.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "content/text_sheets.h"

namespace bp::content {

struct ContentTables {
    enum NigiriField { kNigiriName, kNigiriInfo };
    enum KisekaeField { kKisekaeName, kKisekaeInfo };
    enum BgField { kBgName };

    // Experience maxima double at every level and a level-up needs a skin, so more skins would
    // overflow a pet's 32-bit experience maximum.
    static constexpr int kMaxSkins = 24;
    static constexpr int kMaxBackgrounds = 64;

    TextSheets nigiriData;
    TextSheets kisekaeData;
    TextSheets bgData;

    int skinCount() const { return kisekaeData.rowCount(); }
    int backgroundCount() const { return bgData.rowCount(); }
    static std::string skinPicture(int index);
    static std::string backgroundPicture(int index);
    // The pet wearing skin `index`: how lists and popups show a skin.
    static std::string skinIconPicture(int index);
};

// Reads data/nigiri_text.tsv, kisekae.tsv and backgrounds.tsv from `dataDir`.
std::optional<ContentTables> loadContentTables(const std::filesystem::path& dataDir, std::string& error);

}  // namespace bp::content
