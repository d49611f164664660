// The save store's values in the browser's localStorage: one item per key, written whole by
// one synchronous setItem, so every save is in place when it returns and never half written.
// A refused write (private mode, quota, storage switched off) returns false and is counted.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/store/save_store.h"
#include "platform/store/value_table.h"

namespace bp::web {

class BrowserValueTable final : public store::ValueTable {
public:
    // Items of `saveSpace` (empty: the page's own service) are apart from every other space's;
    // `onRefused` runs after each write the browser refused.
    BrowserValueTable(std::string_view saveSpace, std::function<void()> onRefused);

    bool has(std::string_view key) override;
    std::optional<store::StoredRecord> find(std::string_view key) override;
    bool put(std::string_view key, std::string_view type, const store::StoredValue& value) override;
    std::optional<std::string> preference(std::string_view key) override;
    bool setPreference(std::string_view key, std::string_view value) override;

    // An item's text: "<type>|<kind letter>|<payload>", bytes as hexadecimal.
    static std::string encode(std::string_view type, const store::StoredValue& value);
    static std::optional<store::StoredRecord> decode(std::string_view item);

private:
    bool write(const std::string& item, const std::string& value);

    std::string savePrefix_, preferencePrefix_;
    std::function<void()> onRefused_;
};

// The save store of the web build, for the online service that `saveSpace` names.
std::unique_ptr<SaveStore> openBrowserSaveStore(std::string_view saveSpace, std::function<void()> onRefused);

}  // namespace bp::web
