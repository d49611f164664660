// Where the game and the server keep their data when no folder is given: one rule for both.
#pragma once

#include <filesystem>
#include <string_view>

namespace bp {

// $XDG_DATA_HOME/NAME, else ~/.local/share/NAME, else NAME-data in the working folder.
std::filesystem::path userDataDir(std::string_view programName);

}  // namespace bp
