// The content tables the game starts on, read from data/ and checked together before a scene
// opens: the sushi colours and levels, the interface texts, the web addresses, and the sushi,
// skin and background texts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "localisation/localise.h"
#include "content/content_tables.h"
#include "content/links.h"
#include "context/sushi_content.h"

namespace bp {

struct GameContent {
    content::SushiContent sushi;
    Localise texts;
    content::Links links;
    content::ContentTables tables;
};

// Nullopt with `error` naming the file and line of the first fault.
std::optional<GameContent> loadGameContent(const std::filesystem::path& dataDir, std::string& error);

}  // namespace bp
