// The headless back end: no window, a fixed frame step, input from a script, and audio that
// only records what was played. Tests and benchmarks drive the game through it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/core/audio.h"
#include "platform/core/desktop.h"
#include "platform/ui/frame_host.h"

namespace bp::headless {

// The pointer as scripted frames move it: a press or a release puts it where it says, and it
// stays held from a press to its release.
class ScriptedPointer {
public:
    // Fills `frame`'s pointer fields from the pointer after the frame's own events.
    void follow(InputFrame& frame);

private:
    float x_ = 0, y_ = 0;
    bool held_ = false;
};

class HeadlessHost final : public FrameHost {
public:
    explicit HeadlessHost(float stepSeconds = 1.0f / 60.0f) : step_(stepSeconds) {}

    // Queues the input of one future frame; frames without queued input are empty.
    void queue(InputFrame frame) { script_.push_back(frame); }
    // A press at (x, y) in one frame and its release at (x + dx, y) a few frames later.
    void queueDrag(float x, float y, float dx, int framesBetween = 3);

    InputFrame poll(float maxWaitSeconds) override;
    float frameSeconds() override { return step_; }
    void draw(const ui::Scene&) override { ++framesDrawn_; }
    ui::CanvasSize canvas() const override { return canvas_; }
    // As a window of another shape would lay the game out (a turned phone, a resized window).
    void setCanvas(const ui::CanvasSize& canvas) { canvas_ = canvas; }

    long framesDrawn() const override { return framesDrawn_; }
    void preload(const std::string&) override {}
    bool saveScreenshot(const ui::Scene&, const std::filesystem::path&) override { return false; }
    bool scriptDone() const { return script_.empty(); }

private:
    float step_;
    std::deque<InputFrame> script_;
    ScriptedPointer pointer_;
    long framesDrawn_ = 0;
    ui::CanvasSize canvas_;
};

class RecordingAudio final : public Audio {
public:
    void playSe(const std::string& path, PlayOptions) override { effects.push_back(path); }
    void playBgm(const std::string& path, PlayOptions, bool restart) override;
    void fadeOutBgm(float) override { music.clear(); }
    void stopBgm() override { music.clear(); }
    void stopAllSe() override {}
    void setBgmBaseVolume(float v) override { bgm_ = v; }
    void setSeBaseVolume(float v) override { se_ = v; }
    float bgmBaseVolume() const override { return bgm_; }
    float seBaseVolume() const override { return se_; }

    std::vector<std::string> effects;
    std::string music;
    int musicStarts = 0;

private:
    float bgm_ = 0.5f, se_ = 0.5f;
};

// Records what the game asked of the desktop.
class RecordingDesktop final : public Desktop {
public:
    bool openUrl(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    bool share(const std::string& text, const std::string& url) override {
        shared.push_back(text + "\n" + url);
        return true;
    }
    std::string preferredLocale() override { return locale; }
    void setTextEntry(bool on) override { textEntry = on; }
    bool canVibrate() const override { return true; }
    void vibrate(int milliseconds) override { vibrations.push_back(milliseconds); }

    std::vector<std::string> opened, shared;
    std::vector<int> vibrations;
    std::string locale = "en_US";
    bool textEntry = false;
};

}  // namespace bp::headless
