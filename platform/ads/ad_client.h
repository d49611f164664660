// The advertising client as the game sees it: load and show by ad unit, events reported
// through one listener. Events from other threads are queued and delivered by deliver() on
// the main thread, before any handler runs.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace bp {

enum class AdUnit { Retry, Rice, Interstitial, Banner };
enum class AdEvent { Loaded, FailedToLoad, FailedToShow, Closed, EarnedReward };

class AdClient {
public:
    using Listener = std::function<void(AdUnit, AdEvent)>;

    virtual ~AdClient() = default;
    virtual void initialize(std::function<void()> done) = 0;
    virtual void load(AdUnit unit) = 0;
    virtual void show(AdUnit unit) = 0;
    // Advances the client's own timing by one frame (real seconds).
    virtual void frame(float) {}
    // False when the client never has an advertisement to show (advertisements are off).
    virtual bool offersAds() const { return true; }

    void setListener(Listener listener) { listener_ = std::move(listener); }
    // Runs the queued events on the calling (main) thread.
    void deliver();

protected:
    // Safe from any thread.
    void report(AdUnit unit, AdEvent event);

private:
    Listener listener_;
    std::mutex mutex_;
    std::deque<std::pair<AdUnit, AdEvent>> queue_;
};

// The ad client when advertisements are off: it has none to offer and reports nothing.
class NullAdClient final : public AdClient {
public:
    bool offersAds() const override { return false; }
    void initialize(std::function<void()> done) override {
        if (done) done();
    }
    void load(AdUnit) override {}
    void show(AdUnit) override {}
};

// Fires scripted events at chosen times, for tests.
class ScriptedAdClient final : public AdClient {
public:
    void at(float seconds, AdUnit unit, AdEvent event) { script_.push_back({seconds, unit, event}); }
    // Reports from a thread of its own, as a real network client may.
    void reportFromAnotherThread(AdUnit unit, AdEvent event);

    void initialize(std::function<void()> done) override {
        if (done) done();
    }
    void load(AdUnit unit) override { loads.emplace_back(unit); }
    void show(AdUnit unit) override { shows.emplace_back(unit); }
    void frame(float seconds) override;

    std::deque<AdUnit> loads, shows;

private:
    struct Step {
        float at;
        AdUnit unit;
        AdEvent event;
    };
    std::deque<Step> script_;
    float clock_ = 0;
};

}  // namespace bp
