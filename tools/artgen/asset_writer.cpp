// Parallel rendering of the picture list and the manifest.
#include "tools/artgen/asset_writer.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace artgen {

namespace {

// Renders a list of pictures to PNG files on several threads, then writes their paths to a
// manifest. Workers share an atomic counter that hands out list positions, so each picture is
// drawn once on its own canvas. The first exception is kept under a mutex and rethrown after the
// threads have ended, so the manifest appears only after a run without errors.
void renderOne(const Picture& picture, const std::filesystem::path& outDir) {
    Canvas canvas(picture.width, picture.height);
    picture.draw(canvas);
    const std::filesystem::path file = outDir / picture.path;
    std::filesystem::create_directories(file.parent_path());
    canvas.writePng(file);
}

void writeManifest(const PictureList& pictures, const std::filesystem::path& outDir) {
    std::ofstream manifest(outDir / "assets.txt", std::ios::binary | std::ios::trunc);
    for (const Picture& picture : pictures) manifest << picture.path << '\n';
    if (!manifest) throw std::runtime_error("cannot write " + (outDir / "assets.txt").string());
}

}  // namespace

void renderAll(const PictureList& pictures, const std::filesystem::path& outDir) {
    std::filesystem::create_directories(outDir);
    std::atomic<size_t> next{0};
    std::exception_ptr firstError;
    std::mutex errorMutex;
    auto worker = [&] {
        for (size_t i = next++; i < pictures.size(); i = next++) {
            try {
                renderOne(pictures[i], outDir);
            } catch (...) {
                const std::lock_guard lock(errorMutex);
                if (!firstError) firstError = std::current_exception();
            }
        }
    };
    // hardware_concurrency() may return 0, so the lower bound guarantees one worker.
    const unsigned threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::jthread> threads;
    for (unsigned t = 0; t < threadCount; ++t) threads.emplace_back(worker);
    // Destroying a jthread joins it, so firstError can be read below without the lock.
    threads.clear();
    if (firstError) std::rethrow_exception(firstError);
    writeManifest(pictures, outDir);
}

}  // namespace artgen
