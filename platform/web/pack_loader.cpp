#include "platform/web/pack_loader.h"

#include <emscripten.h>

namespace bp::web {
namespace {

EM_JS(int, bp_pack_file_arriving, (const char* path, int ask), {
    const loader = Module["bobblepipLoader"];
    return loader && loader.arriving(UTF8ToString(path), !!ask) ? 1 : 0;
});

EM_JS(void, bp_pack_title_shown, (), {
    if (Module["bobblepipLoader"]) Module["bobblepipLoader"].titleShown();
});

}  // namespace

bool PackLoader::coming(const std::filesystem::path& file) { return bp_pack_file_arriving(file.c_str(), 0) != 0; }

bool PackLoader::wanted(const std::filesystem::path& file) { return bp_pack_file_arriving(file.c_str(), 1) != 0; }

void PackLoader::titleShown() { bp_pack_title_shown(); }

}  // namespace bp::web
