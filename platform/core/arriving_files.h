// Files of the game that arrive after it started (the web build brings most of its data in the
// background): one that is not there yet but on its way is no fault, and asking for it brings
// it before the files nobody asked for. Where every file is there from the start, none is given.
#pragma once

#include <filesystem>

namespace bp {

class ArrivingFiles {
public:
    virtual ~ArrivingFiles() = default;
    // Whether `file` is not there yet but on its way.
    virtual bool coming(const std::filesystem::path& file) = 0;
    // The same, and if so it comes next.
    virtual bool wanted(const std::filesystem::path& file) = 0;
};

}  // namespace bp
