// What store_writer writes where, shared by the writer and the test that checks its file.
#pragma once

#include <cstdint>
#include <string>

namespace bp::writer_protocol {

// Values cycle over a few keys of two types, so a kill can land on either kind of write.
constexpr std::int32_t kKeyCount = 8;

inline bool isTextKey(std::int32_t value) { return value % kKeyCount >= kKeyCount / 2; }

inline std::string keyFor(std::int32_t value) {
    return (isTextKey(value) ? "text" : "int") + std::to_string(value % kKeyCount);
}

}  // namespace bp::writer_protocol
