/*
 * Reads the kinds table through the game's own parser and converts its rows to the art generator's
 * types. Text and file input share one conversion step, which also turns a failed parse into an
 * exception.
 */
#include "tools/artgen/kinds_table.h"

#include <stdexcept>

#include "content/kinds_table.h"

namespace artgen {
namespace {

// Packs the channels as 0xRRGGBB for hex(): 255, 128, 0 becomes 0xff8000. The casts keep the
// shifts unsigned.
Rgb toRgb(bp::content::HexColour colour) { return hex((unsigned{colour.r} << 16) | (unsigned{colour.g} << 8) | colour.b); }

std::vector<KindRow> toArtRows(const std::optional<std::vector<bp::content::KindRow>>& rows,
                               const bp::content::TableFault& fault) {
    // An empty optional means the parser failed and filled in the fault. This has to come before
    // the rows are dereferenced.
    if (!rows) throw std::runtime_error(fault.source + " line " + std::to_string(fault.line) + ": " + fault.what);
    std::vector<KindRow> artRows;
    for (const auto& row : *rows) artRows.push_back({row.kind, row.key, toRgb(row.tema), toRgb(row.sub)});
    return artRows;
}

}  // namespace

std::vector<KindRow> parseKindsTable(const std::string& text) {
    bp::content::TableFault fault;
    const auto rows = bp::content::parseKindsTable(text, "kinds table", fault);
    return toArtRows(rows, fault);
}

std::vector<KindRow> loadKindsTable(const std::string& path) {
    bp::content::TableFault fault;
    const auto rows = bp::content::loadKindsTable(path, fault);
    return toArtRows(rows, fault);
}

}  // namespace artgen
