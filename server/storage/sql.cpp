// Result access and placeholder rewriting shared by the engines.
#include "server/storage/sql.h"

#include <charconv>

namespace bp::server {

// Reads typed values out of text results and renumbers placeholders for PostgreSQL. Cells lie row
// after row in one vector, so row 2, column 1 of a three-column result is cell 7, and an index
// past the end throws. Integers are read through the text access, so a NULL fails there before any
// parsing.
const std::string& SqlRows::text(std::size_t row, std::size_t column) const {
    const auto& cell = cells_.at(row * columns_ + column);
    if (!cell) throw StorageError("unexpected NULL in a result");
    return *cell;
}

std::int64_t SqlRows::integer(std::size_t row, std::size_t column) const {
    const std::string& cell = text(row, column);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    // The number must fill the whole cell: "12.5" stops at the point and is refused, as is an
    // empty cell.
    if (error != std::errc() || end != cell.data() + cell.size()) throw StorageError("unexpected non-integer in a result");
    return value;
}

std::string numberedPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 1;
    // Holds the open quote character, or 0 outside quotes. A doubled quote closes and reopens at
    // once, so the question mark in 'it''s ?' stays as it is.
    char quote = 0;
    for (const char c : sql) {
        if (quote) {
            if (c == quote) quote = 0;
            out.push_back(c);
        } else if (c == '\'' || c == '"') {
            quote = c;
            out.push_back(c);
        } else if (c == '?') {
            out += '$' + std::to_string(next++);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace bp::server
