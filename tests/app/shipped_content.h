// The shipped content tables, loaded as the game loads them, for scene tests and tools.
#pragma once

#include <optional>
#include <string>

#include "app/content/links.h"
#include "app/content/sushi_content.h"
#include "app/localisation/localise.h"
#include "book/content_tables.h"

namespace bp::testing {

struct ShippedContent {
    content::SushiContent sushi;
    Localise texts;
    content::Links links;
    ContentTables tables;
};

// Loads the four tables in a fixed order and stops at the first that fails, so error holds that
// loader's message and a caller gets either the complete set or nothing.
inline std::optional<ShippedContent> loadShippedContent(std::string& error) {
    auto sushi = content::loadSushiContent(BOBBLEPIP_CONTENT_DIR, error);
    if (!sushi) return std::nullopt;
    auto texts = Localise::load(BOBBLEPIP_CONTENT_DIR, error);
    if (!texts) return std::nullopt;
    auto links = content::loadLinks(BOBBLEPIP_CONTENT_DIR, error);
    if (!links) return std::nullopt;
    auto tables = loadContentTables(BOBBLEPIP_CONTENT_DIR, error);
    if (!tables) return std::nullopt;
    // texts and tables are moved out of their locals, while sushi and links are copied into the
    // result.
    return ShippedContent{*sushi, std::move(*texts), *links, std::move(*tables)};
}

}  // namespace bp::testing
