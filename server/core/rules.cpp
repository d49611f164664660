// Aggregation and balance rules in 64-bit arithmetic, so no step can overflow.
#include "server/core/rules.h"

#include <algorithm>
#include <limits>

namespace bp::server {

// Computes new statistic values and currency balances from their arguments alone, with no state,
// leaving storage to the caller. A first post is stored as it is; a sum of 2147483647 and 1 stays
// at 2147483647.
std::int32_t aggregate(Aggregation aggregation, std::optional<std::int32_t> current, std::int32_t incoming) {
    if (!current) return incoming;
    switch (aggregation) {
    case Aggregation::Max:
        return std::max(*current, incoming);
    case Aggregation::Last:
        return incoming;
    case Aggregation::Sum: {
        const std::int64_t sum = std::int64_t{*current} + incoming;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    }
    }
    return incoming;
}

CurrencyOutcome applyCurrencyChange(std::int32_t balance, CurrencyDirection direction, std::int32_t amount,
                                    std::int32_t maximum) {
    if (direction == CurrencyDirection::Add) {
        // Refused as a whole, never partly applied: 90 + 20 with a maximum of 100 leaves 90 and a
        // change of 0. The test is 64-bit; once it passes, the int32 addition below cannot
        // overflow.
        if (std::int64_t{balance} + amount > maximum) return {CurrencyOutcomeKind::BalanceLimit, balance, 0};
        return {CurrencyOutcomeKind::Applied, balance + amount, amount};
    }
    if (amount > balance) return {CurrencyOutcomeKind::InsufficientFunds, balance, 0};
    return {CurrencyOutcomeKind::Applied, balance - amount, amount};
}

}  // namespace bp::server
