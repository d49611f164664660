// Turns a request target into a path relative to the web root, refusing every form that
// could leave the root or that names no file we would serve.
#pragma once

#include <filesystem>
#include <string_view>
#include <variant>

namespace bp::server {

// The segments of a safe relative path ("index.html" for "/"), or the status to answer:
// 400 for a target that is not a well-formed path (bad percent-encoding, NUL, control
// characters, invalid or overlong UTF-8), 404 for a well-formed one that we never serve
// ("." and ".." segments, hidden names, backslashes, empty segments, over-long names).
std::variant<std::filesystem::path, int> resolveWebPath(std::string_view target);

constexpr std::size_t kMaxWebPathBytes = 1024;
constexpr std::size_t kMaxWebNameBytes = 255;

}  // namespace bp::server
