// The JSON text of every API body: the server writes answers and the client requests with
// toJson; the client reads answers with fromJson. Field names live here only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/error.h"
#include "api/model.h"

namespace bp::api {

std::string toJson(const LoginRequest& body);
std::string toJson(const LoginAnswer& body);
std::string toJson(const DisplayName& body);
std::string toJson(const Language& body);
std::string toJson(const Statistics& body);
std::string toJson(const LeaderboardPage& body);  // the hot path: written without a JSON tree
std::string toJson(const Inventory& body);
std::string toJson(const CurrencyAmount& body);
std::string toJson(const CurrencyChange& body);
std::string toJson(const GameRequest& body);
std::string toJson(const IssuedGame& body);
std::string toJson(const GameResult& body);
std::string toJson(const VerifiedResult& body);
std::string toJson(const GameReplay& body);
std::string toJson(const Error& error);  // {"error": {"code", "message", "details"}}

// nullopt when the text is not JSON of the expected form.
template <class Body>
std::optional<Body> fromJson(std::string_view text);

// A decimal uint64 without sign, spaces or leading zeros (the form of seeds); nullopt otherwise.
std::optional<std::uint64_t> parseDecimalUint64(std::string_view text);

// An error answer's body; nullopt when it does not have the error form. `status` is the
// answer's HTTP status, which the body does not repeat.
std::optional<Error> errorFromJson(std::string_view text, int status);

}  // namespace bp::api
