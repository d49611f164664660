#include "platform/core/data_home.h"

#include <cstdlib>
#include <string>

namespace bp {

std::filesystem::path userDataDir(std::string_view programName) {
    const std::string name(programName);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / name;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / name;
    return std::filesystem::current_path() / (name + "-data");
}

}  // namespace bp
