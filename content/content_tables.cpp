/*
 * Loads three text tables one after another and builds picture names from indexes. Loading stops
 * at the first table that fails and leaves that table's message in the error, so a result exists
 * only when all three were accepted.
 */
#include "content/content_tables.h"

#include "board/rules/puzzle.h"

namespace bp::content {
namespace {

// Pads a single digit with a zero: 7 gives "07", while 12 stays "12".
std::string twoDigits(int index) { return (index < 10 ? "0" : "") + std::to_string(index); }

}  // namespace

std::string ContentTables::skinPicture(int index) { return "pet/skin_" + twoDigits(index); }
std::string ContentTables::skinIconPicture(int index) { return "pet/skin_icon_" + twoDigits(index); }
std::string ContentTables::backgroundPicture(int index) { return "bg/bg_" + twoDigits(index); }

std::optional<ContentTables> loadContentTables(const std::filesystem::path& dataDir, std::string& error) {
    auto nigiri = TextSheets::load(dataDir / "nigiri_text.tsv", {"name", "info"}, rules::kSushiCount, error);
    if (!nigiri) return std::nullopt;
    auto kisekae = TextSheets::load(dataDir / "kisekae.tsv", {"name", "info"}, ContentTables::kMaxSkins, error);
    if (!kisekae) return std::nullopt;
    auto backgrounds = TextSheets::load(dataDir / "backgrounds.tsv", {"name"}, ContentTables::kMaxBackgrounds, error);
    if (!backgrounds) return std::nullopt;
    // A table with nothing but a header parses without a fault, so emptiness needs its own test
    // here.
    if (backgrounds->rowCount() == 0) {
        error = (dataDir / "backgrounds.tsv").string() + ": the pet room needs at least one background";
        return std::nullopt;
    }
    return ContentTables{std::move(*nigiri), std::move(*kisekae), std::move(*backgrounds)};
}

}  // namespace bp::content
