// gzip through zlib, for the web root's compressible files (compressed once and cached).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bp::server {

// The gzip member of `data` at the best compression; nullopt when zlib fails.
std::optional<std::string> gzipCompress(std::string_view data);

// Whether an Accept-Encoding value lets us answer with gzip (q-values honoured, "*" included).
bool acceptsGzip(std::string_view acceptEncoding);

}  // namespace bp::server
