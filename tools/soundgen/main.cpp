// bobblepip-soundgen: synthesises every sound effect and music track into an asset folder.
#include <CLI/CLI.hpp>

#include <exception>
#include <future>
#include <iostream>
#include <vector>

#include "tools/soundgen/asset_table.h"
#include "tools/soundgen/wav_writer.h"

int main(int argc, char** argv) {
    CLI::App app{"Synthesises the game's sound effects and music as 16-bit WAV files."};
    std::filesystem::path out;
    app.add_option("--out", out, "asset folder; files land in SE/ and BGM/ under it")->required();
    CLI11_PARSE(app, argc, argv);

    try {
        // Each sound is independent, so they render side by side; music takes the longest.
        std::vector<std::future<void>> jobs;
        for (soundgen::Asset& asset : soundgen::assetTable()) {
            jobs.push_back(std::async(std::launch::async, [&out, asset = std::move(asset)] {
                soundgen::writeWav(soundgen::assetFile(out, asset.path), asset.render());
            }));
        }
        for (auto& job : jobs) job.get();
    } catch (const std::exception& e) {
        std::cerr << "bobblepip-soundgen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
