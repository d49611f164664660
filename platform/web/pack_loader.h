// The page's loader (page/loader.js) as the game sees it: which files of the later packs are
// still on their way, asking for one brings its pack next, and the title's first frame lets the
// loader take its progress bar away and bring the rest.
#pragma once

#include "platform/core/arriving_files.h"

namespace bp::web {

class PackLoader final : public ArrivingFiles {
public:
    bool coming(const std::filesystem::path& file) override;
    bool wanted(const std::filesystem::path& file) override;
    void titleShown();
};

}  // namespace bp::web
