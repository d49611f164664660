// The error every refused request is answered with (status, snake_case code, text, details),
// and a value-or-error result for operations that can be refused.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace bp::api {

struct Error {
    int status = 500;
    std::string code;
    std::string message;
    std::vector<std::string> details;
};

inline Error invalidRequest(std::string detail) {
    return {400, "invalid_request", "The request is not valid.", {std::move(detail)}};
}

// A value or the error that prevented it.
template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    const T& value() const { return std::get<0>(state_); }
    T& value() { return std::get<0>(state_); }
    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

}  // namespace bp::api
