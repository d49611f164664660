// The pure rules behind statistics and currencies, shared by every storage engine.
#pragma once

#include <cstdint>
#include <optional>

#include "server/core/config.h"

namespace bp::server {

// The stored value after `incoming` is posted onto `current` (absent when never posted).
// Sums saturate at the int32 limits instead of wrapping.
std::int32_t aggregate(Aggregation aggregation, std::optional<std::int32_t> current, std::int32_t incoming);

enum class CurrencyDirection { Add, Subtract };

enum class CurrencyOutcomeKind { Applied = 0, BalanceLimit = 1, InsufficientFunds = 2 };

struct CurrencyOutcome {
    CurrencyOutcomeKind kind = CurrencyOutcomeKind::Applied;
    std::int32_t balance = 0;  // after the change (unchanged when refused)
    std::int32_t change = 0;   // the amount added or taken; 0 when refused
};

// `amount` is positive; the balance never leaves 0..maximum.
CurrencyOutcome applyCurrencyChange(std::int32_t balance, CurrencyDirection direction, std::int32_t amount,
                                    std::int32_t maximum);

}  // namespace bp::server
