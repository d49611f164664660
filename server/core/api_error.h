// The error every failed operation reports (the API model's), and the server's shorthands.
#pragma once

#include "api/error.h"

namespace bp::server {

using api::invalidRequest;
using api::Result;

inline api::Error unauthorized() { return {401, "unauthorized", "A valid session ticket is required.", {}}; }

// Answered with a Retry-After header.
inline api::Error rateLimited() { return {429, "rate_limited", "Too many requests; slow down.", {}}; }

}  // namespace bp::server
