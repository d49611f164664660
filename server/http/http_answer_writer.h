// The status line and headers of an answer as bytes on the wire.
#pragma once

#include <string>

#include "server/http/http_endpoint.h"

namespace bp::server {

// `bodyLength` is announced even when no body follows (a HEAD request's answer).
// `keepAliveAsked` marks an HTTP/1.0 client that asked to keep the connection.
std::string answerHead(const HttpAnswer& answer, std::size_t bodyLength, bool close, bool keepAliveAsked);

const char* reasonPhrase(int status);

}  // namespace bp::server
