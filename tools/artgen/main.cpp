// bobblepip-artgen: draws every picture of the game into the asset folder at build time.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>

#include "tools/artgen/asset_writer.h"
#include "tools/artgen/catalogue.h"
#include "tools/artgen/kinds_table.h"
#include "tools/artgen/preview.h"

// Reads the kinds table, renders all pictures into the output folder and, when asked, builds a
// preview from them. The preview comes last because it is given the folder just filled.
int main(int argc, char** argv) {
    CLI::App app{"Draws the Bobblepip pictures"};
    std::string outDir;
    std::string kindsPath;
    app.add_option("--out", outDir, "Asset folder to write into")->required();
    app.add_option("--kinds", kindsPath, "Kinds table (data/kinds.tsv)")->required()->check(CLI::ExistingFile);
    std::string previewDir;
    app.add_option("--preview", previewDir, "Also write a mock screen and a piece contact sheet here");
    // Returns from main right here on bad arguments or a help request, so the code below sees both
    // required options set.
    CLI11_PARSE(app, argc, argv);

    try {
        const auto kinds = artgen::loadKindsTable(kindsPath);
        artgen::renderAll(artgen::allPictures(kinds), outDir);
        if (!previewDir.empty()) artgen::writePreview(outDir, previewDir, kinds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bobblepip-artgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
