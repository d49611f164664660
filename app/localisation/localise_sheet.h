// Reads one localisation table file: a header naming the row label and the five language
// columns, then one row of six tab-separated cells per text. '#' lines are comments.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/content/utf8.h"
#include "app/localisation/localise.h"

namespace bp::localisation {

struct SheetRow {
    int line = 0;                                   // line of the file, for messages
    std::string label;                              // first cell: key or id
    std::array<std::string, kLanguageCount> texts;  // by language number, line breaks decoded
};

struct Sheet {
    std::vector<SheetRow> rows;
    int lastLine = 0;  // number of lines in the file, for faults found after the last row
};

// `labelColumn` names the first column ("key" or "id"). Returns nullopt and sets `error`
// ("FILE:LINE: what") for an unreadable file, a wrong header, a row with another number of
// cells or a cell that is not valid UTF-8.
std::optional<Sheet> readSheet(const std::filesystem::path& file, std::string_view labelColumn, std::string& error);

// The check the sheets' cells pass, for callers that look at the texts' code points.
using content::decodeUtf8;

}  // namespace bp::localisation
