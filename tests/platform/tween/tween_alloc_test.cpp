// Steady-state updates must not allocate: counts every operator new in this test binary.
// Sanitizer builds own operator new themselves, so there the check is skipped.
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TWEEN_COUNTS_ALLOCATIONS 0
#else
#define TWEEN_COUNTS_ALLOCATIONS 1

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace bp {
namespace {

TEST(TweenEngineAllocation, UpdatingHundredsOfRunningTweensAllocatesNothing) {
#if TWEEN_COUNTS_ALLOCATIONS
    TweenEngine engine;
    float sink = 0;
    for (int i = 0; i < 300; ++i) {
        engine.play(Tween::custom(10, nullptr, [&sink](float p) { sink += p; }).ease(Ease::OutBack));
    }
    for (int i = 0; i < 25; ++i) {
        engine.play(Sequence()
                        .append(Tween::custom(5, nullptr, [&sink](float p) { sink += p; }))
                        .append(Tween::custom(5, nullptr, [&sink](float p) { sink -= p; }))
                        .join(Tween::punch(5, 10, 1, [&sink](float offset) { sink += offset; })));
        engine.delayedCall(20, [] {});
    }
    engine.update(0.01f);
    const long before = allocations.load();
    for (int frame = 0; frame < 100; ++frame) engine.update(1 / 60.0f);
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_TRUE(engine.animating());
#else
    GTEST_SKIP() << "sanitizers replace operator new";
#endif
}

}  // namespace
}  // namespace bp
