#include "context/game_content.h"

namespace bp {

std::optional<GameContent> loadGameContent(const std::filesystem::path& dataDir, std::string& error) {
    auto sushi = content::loadSushiContent(dataDir, error);
    if (!sushi) return std::nullopt;
    auto texts = Localise::load(dataDir, error);
    if (!texts) return std::nullopt;
    auto links = content::loadLinks(dataDir, error);
    if (!links) return std::nullopt;
    auto tables = content::loadContentTables(dataDir, error);
    if (!tables) return std::nullopt;
    return GameContent{std::move(*sushi), std::move(*texts), std::move(*links), std::move(*tables)};
}

}  // namespace bp
