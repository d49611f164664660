// What a file of the web build is, by its name: its media type, and whether gzip is worth trying.
#pragma once

#include <filesystem>
#include <string>

namespace bp::server {

struct ContentType {
    std::string mediaType;    // the Content-Type value
    bool compressible = false;  // text, wasm, fonts and sounds: gzip usually pays
};

ContentType contentTypeOf(const std::filesystem::path& file);

}  // namespace bp::server
