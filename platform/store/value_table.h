// Where the save store keeps its values: one record per key with the value's type tag and a
// payload of one storage kind. The SQLite file and the browser's storage each implement it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bp::store {

struct StoredValue {
    enum class Kind { Null, Integer, Real, Text, Bytes };
    Kind kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;  // Text or Bytes

    static StoredValue ofInteger(std::int64_t v) { return {Kind::Integer, v, 0, {}}; }
    static StoredValue ofReal(double v) { return {Kind::Real, 0, v, {}}; }
    static StoredValue ofText(std::string_view v) { return {Kind::Text, 0, 0, std::string(v)}; }
    static StoredValue ofBytes(std::string_view v) { return {Kind::Bytes, 0, 0, std::string(v)}; }
};

// How log lines name a key: in quotes, as the save data's own texts are written.
inline std::string quotedKey(std::string_view key) { return "\"" + std::string(key) + "\""; }

struct StoredRecord {
    std::string type;  // the tag the value was saved with: "int", "float", "bool[]", ...
    StoredValue value;
};

// Every write is durable (or refused) on return. Failures are logged by the table, which knows
// why; callers only see the outcome.
class ValueTable {
public:
    virtual ~ValueTable() = default;
    virtual bool has(std::string_view key) = 0;
    // nullopt when the key is absent or cannot be read.
    virtual std::optional<StoredRecord> find(std::string_view key) = 0;
    virtual bool put(std::string_view key, std::string_view type, const StoredValue& value) = 0;
    virtual std::optional<std::string> preference(std::string_view key) = 0;
    virtual bool setPreference(std::string_view key, std::string_view value) = 0;
};

}  // namespace bp::store
