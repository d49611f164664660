// The tween engine: runs played tweens, sequences and delayed calls on one shared timeline
// model, tolerating callbacks that play, kill or complete anything, including themselves.
#include "platform/tween/tween.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace bp {
namespace {

// Frame times are summed in floating point; an end missed by less than this still counts,
// so twelve frames of 1/60 s finish a 0.2 s tween.
constexpr double kEndTolerance = 1e-6;

bool expired(bool bound, const std::weak_ptr<const void>& lifetime) { return bound && lifetime.expired(); }

}  // namespace

struct TweenEngine::Impl {
    enum class Kind { Animation, DelayedCall };
    // Running → (Finishing while kill(complete) jumps to the end) → Over.
    enum class State { Running, Finishing, Over };

    struct Entry {
        double start;
        double end;
        Tween tween;
        bool started = false;
        bool done = false;
    };

    // A played tween, sequence or delayed call: entries on one timeline, sorted by start.
    struct Item {
        TweenId id = 0;
        Kind kind = Kind::Animation;
        State state = State::Running;
        bool unscaled = false;
        bool bound = false;
        std::weak_ptr<const void> lifetime;
        std::function<void()> onComplete;
        std::vector<Entry> entries;
        std::size_t entriesLeft = 0;
        double time = 0;
        double end = 0;
    };

    // Counts callbacks in progress; items are only destroyed when none is, because a running
    // callback may belong to the very item being killed.
    class CallbackScope {
    public:
        explicit CallbackScope(int& depth) : depth_(depth) { ++depth_; }
        ~CallbackScope() { --depth_; }
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;

    private:
        int& depth_;
    };

    std::vector<std::unique_ptr<Item>> items;  // sorted by id: new ids are always larger
    std::vector<std::unique_ptr<Item>> graveyard;
    TweenId nextId = 1;
    float timeScale = 1;
    int callbackDepth = 0;

    TweenId add(std::unique_ptr<Item> item) {
        item->id = nextId++;
        item->entriesLeft = item->entries.size();
        for (const Entry& entry : item->entries) item->end = std::max(item->end, entry.end);
        std::stable_sort(item->entries.begin(), item->entries.end(),
                         [](const Entry& a, const Entry& b) { return a.start < b.start; });
        items.push_back(std::move(item));
        return items.back()->id;
    }

    // A tween on its own is a one-entry timeline; its lifetime and time scale become the item's.
    static std::unique_ptr<Item> itemFor(Tween tween, Kind kind) {
        auto item = std::make_unique<Item>();
        item->kind = kind;
        item->unscaled = tween.unscaled_;
        item->bound = std::exchange(tween.bound_, false);
        item->lifetime = std::move(tween.lifetime_);
        const double start = tween.delay_;
        const double end = start + tween.seconds_;
        item->entries.push_back(Entry{start, end, std::move(tween)});
        return item;
    }

    Item* find(TweenId id) const {
        auto it = std::lower_bound(items.begin(), items.end(), id,
                                   [](const std::unique_ptr<Item>& item, TweenId key) { return item->id < key; });
        return it != items.end() && (*it)->id == id ? it->get() : nullptr;
    }

    static bool live(const Item& item) {
        return item.state != State::Over && !expired(item.bound, item.lifetime);
    }

    // Checks both lifetimes, then runs one callback of `entry`. False when the entry must not
    // go on: its item left state `expected` (killed, completed by a nested kill, expired) or
    // the entry's own lifetime ended (then it is retired silently).
    template <typename Fn, typename... Args>
    bool invoke(Item& item, Entry& entry, State expected, const Fn& fn, Args... args) {
        if (expired(item.bound, item.lifetime)) item.state = State::Over;
        if (item.state != expected) return false;
        if (expired(entry.tween.bound_, entry.tween.lifetime_)) {
            retire(item, entry);
            return false;
        }
        if (fn) {
            CallbackScope scope(callbackDepth);
            fn(args...);
        }
        return item.state == expected;
    }

    static void retire(Item& item, Entry& entry) {
        if (entry.done) return;
        entry.done = true;
        --item.entriesLeft;
    }

    // Starts, steps and possibly ends one entry at the item's current time (or at its end).
    // Returns false when the item itself stopped.
    bool runEntry(Item& item, Entry& entry, State expected, bool jumpToEnd) {
        const Tween& tween = entry.tween;
        if (!entry.started) {
            entry.started = true;
            if (!invoke(item, entry, expected, tween.onStart_)) return item.state == expected;
        }
        const bool ends = jumpToEnd || item.time >= entry.end - kEndTolerance;
        const float progress =
            ends ? 1.0f : applyEase(tween.ease_, static_cast<float>((item.time - entry.start) / tween.seconds_));
        if (!invoke(item, entry, expected, tween.step_, progress)) return item.state == expected;
        if (!ends) return true;
        // Done before its completion runs, so a kill from inside cannot complete it twice.
        retire(item, entry);
        invoke(item, entry, expected, tween.onComplete_);
        return item.state == expected;
    }

    void finish(Item& item) {
        if (expired(item.bound, item.lifetime)) {
            item.state = State::Over;
            return;
        }
        item.state = State::Over;
        if (item.onComplete) {
            CallbackScope scope(callbackDepth);
            item.onComplete();
        }
    }

    void advance(Item& item, double seconds) {
        item.time += seconds;
        for (Entry& entry : item.entries) {
            if (entry.done) continue;
            if (item.time < entry.start - kEndTolerance) break;
            if (!runEntry(item, entry, State::Running, false)) return;
        }
        if (item.entriesLeft == 0 && item.time >= item.end - kEndTolerance) finish(item);
    }

    void completeNow(Item& item) {
        item.state = State::Finishing;
        for (Entry& entry : item.entries) {
            if (entry.done) continue;
            if (!runEntry(item, entry, State::Finishing, true)) return;
        }
        finish(item);
    }

    void update(float unscaledSeconds) {
        if (callbackDepth > 0) return;
        const double real = unscaledSeconds > 0 ? unscaledSeconds : 0;
        const double scaled = real * timeScale;
        // Items played by callbacks land beyond `count` and wait for the next update.
        const std::size_t count = items.size();
        for (std::size_t i = 0; i < count; ++i) {
            Item& item = *items[i];
            if (item.state != State::Running) continue;
            if (expired(item.bound, item.lifetime)) {
                item.state = State::Over;
                continue;
            }
            advance(item, item.unscaled ? real : scaled);
        }
        collectIfIdle();
    }

    void kill(TweenId id, bool complete) {
        if (Item* item = find(id)) {
            if (item->state == State::Running && complete && !expired(item->bound, item->lifetime)) {
                completeNow(*item);
            } else if (!complete || item->state == State::Running) {
                // A kill(complete) during a jump to the end is left to the jump in progress.
                item->state = State::Over;
            }
        }
        collectIfIdle();
    }

    void killAll() {
        for (auto& item : items) item->state = State::Over;
        collectIfIdle();
    }

    // Removes finished items. Their destruction runs captured objects' destructors, which may
    // call back into the engine, so `items` is made consistent before anything is destroyed.
    void collectIfIdle() {
        if (callbackDepth > 0) return;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i]->state == State::Over) {
                graveyard.push_back(std::move(items[i]));
            } else if (kept != i) {
                items[kept++] = std::move(items[i]);
            } else {
                ++kept;
            }
        }
        items.resize(kept);
        while (!graveyard.empty()) {
            // Taken out first: the vector must be whole while the item's destructor runs.
            std::unique_ptr<Item> doomed = std::move(graveyard.back());
            graveyard.pop_back();
        }
    }

    double rate(const Item& item) const { return item.unscaled ? 1.0 : timeScale; }

    float secondsUntilNextCall() const {
        double soonest = std::numeric_limits<double>::infinity();
        for (const auto& item : items) {
            if (item->kind != Kind::DelayedCall || !live(*item) || rate(*item) <= 0) continue;
            soonest = std::min(soonest, std::max(0.0, item->end - item->time) / rate(*item));
        }
        return static_cast<float>(soonest);
    }
};

TweenEngine::TweenEngine() : impl_(std::make_unique<Impl>()) {}

TweenEngine::~TweenEngine() {
    // Captured objects' destructors may still reach the engine while it empties itself.
    do {
        impl_->killAll();
    } while (!impl_->items.empty() && impl_->callbackDepth == 0);
}

TweenId TweenEngine::play(Tween tween) { return impl_->add(Impl::itemFor(std::move(tween), Impl::Kind::Animation)); }

TweenId TweenEngine::play(Sequence sequence) {
    auto item = std::make_unique<Impl::Item>();
    item->unscaled = sequence.unscaled_;
    item->bound = sequence.bound_;
    item->lifetime = std::move(sequence.lifetime_);
    item->onComplete = std::move(sequence.onComplete_);
    item->entries.reserve(sequence.entries_.size());
    for (Sequence::Entry& entry : sequence.entries_) {
        const double end = entry.start + entry.tween.seconds_;
        item->entries.push_back(Impl::Entry{entry.start, end, std::move(entry.tween)});
    }
    return impl_->add(std::move(item));
}

TweenId TweenEngine::delayedCall(float seconds, std::function<void()> fn, bool unscaled) {
    return impl_->add(Impl::itemFor(Tween::callback(std::move(fn)).delay(seconds).unscaled(unscaled),
                              Impl::Kind::DelayedCall));
}

void TweenEngine::kill(TweenId id, bool complete) { impl_->kill(id, complete); }

void TweenEngine::killAll() { impl_->killAll(); }

void TweenEngine::update(float unscaledSeconds) { impl_->update(unscaledSeconds); }

void TweenEngine::setTimeScale(float scale) { impl_->timeScale = scale > 0 ? scale : 0; }

float TweenEngine::timeScale() const { return impl_->timeScale; }

bool TweenEngine::isActive(TweenId id) const {
    const Impl::Item* item = impl_->find(id);
    return item && Impl::live(*item);
}

std::size_t TweenEngine::activeCount() const {
    return static_cast<std::size_t>(std::count_if(impl_->items.begin(), impl_->items.end(),
                                                  [](const auto& item) { return Impl::live(*item); }));
}

bool TweenEngine::animating() const {
    return std::any_of(impl_->items.begin(), impl_->items.end(), [](const auto& item) {
        return item->kind == Impl::Kind::Animation && Impl::live(*item);
    });
}

float TweenEngine::secondsUntilNextCall() const { return impl_->secondsUntilNextCall(); }

}  // namespace bp
