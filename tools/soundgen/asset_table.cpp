// Every sound the game plays, by resource path ("SE/…", "BGM/…"), with how to make it.
#include "tools/soundgen/asset_table.h"

#include "tools/soundgen/effects.h"
#include "tools/soundgen/music.h"

namespace soundgen {

std::vector<Asset> assetTable() {
    std::vector<Asset> assets;
    for (const EffectRecipe& e : effectTable())
        assets.push_back({"SE/" + std::string(e.name), [&e] { return renderEffect(e); }});
    for (const MusicRecipe& m : musicTable())
        assets.push_back({"BGM/" + std::string(m.name), [&m] { return renderSong(m.compose(), seedFor(m.name)); }});
    return assets;
}

std::filesystem::path assetFile(const std::filesystem::path& root, const std::string& path) {
    return root / (path + ".wav");
}

}  // namespace soundgen
