// Database URLs as they may be shown: in a log line or an error, a password never appears.
#pragma once

#include <string>

namespace bp::server {

// The URL with its password (user:PASSWORD@ or a password= parameter) replaced by "***".
std::string redactedDatabaseUrl(const std::string& url);

// `text` (a driver's message, which may quote the URL) with the URL's password replaced by "***".
std::string withoutPasswordOf(const std::string& text, const std::string& url);

}  // namespace bp::server
