/*
 * Reads key and value rows into a map, then copies the three required addresses into the result
 * and ignores other keys. One missing or unsuitable address fails the whole load.
 */
#include "content/links.h"

#include <map>

#include "content/tsv_table.h"

namespace bp::content {

std::optional<Links> loadLinks(const std::filesystem::path& dataDir, std::string& error) {
    const auto file = dataDir / "links.tsv";
    auto table = TsvTable::load(file, error);
    if (!table) return std::nullopt;
    const auto key = table->column("key"), value = table->column("value");
    if (!key || !value) {
        error = file.string() + ":1: needs the columns \"key\" and \"value\"";
        return std::nullopt;
    }
    std::map<std::string, std::string> entries;
    // Assignment through the map means that the last row wins when a key is repeated.
    for (std::size_t row = 0; row < table->rowCount(); ++row) entries[table->cell(row, *key)] = table->cell(row, *value);
    Links staged;
    for (auto [name, target] : {std::pair{"web_site", &staged.webSite}, std::pair{"skipdash", &staged.skipdash},
                                std::pair{"tumblebox", &staged.tumblebox}}) {
        const auto found = entries.find(name);
        // The end test must come first, since a missing key has no value to inspect. The prefix
        // comparison is case-sensitive.
        if (found == entries.end() || !found->second.starts_with("https://")) {
            error = file.string() + ": \"" + name + "\" needs an https:// address";
            return std::nullopt;
        }
        *target = found->second;
    }
    return staged;
}

}  // namespace bp::content
