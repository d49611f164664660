// Number formats of the interface: "N0" groups thousands with commas.
#pragma once

#include <string>

namespace bp {

inline std::string formatN0(long long value) {
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    return negative ? "-" + digits : digits;
}

}  // namespace bp
