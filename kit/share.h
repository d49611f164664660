// The text handed to the share facility: a prefix and a suffix per language around the score.
#pragma once

#include <string>

namespace bp {

std::string shareText(int language, int score);

}  // namespace bp
