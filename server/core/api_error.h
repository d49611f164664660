// The error every failed operation reports: HTTP status, snake_case code, text and details.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace bp::server {

struct ApiError {
    int status = 500;
    std::string code;
    std::string message;
    std::vector<std::string> details;
};

inline ApiError invalidRequest(std::string detail) {
    return {400, "invalid_request", "The request is not valid.", {std::move(detail)}};
}
inline ApiError unauthorized() { return {401, "unauthorized", "A valid session ticket is required.", {}}; }

// A value or the error that prevented it.
template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(ApiError error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    const T& value() const { return std::get<0>(state_); }
    T& value() { return std::get<0>(state_); }
    const ApiError& error() const { return std::get<1>(state_); }

private:
    std::variant<T, ApiError> state_;
};

}  // namespace bp::server
