// The window back end's input and audio on SDL's dummy drivers: events as the frame loop sees
// them, a poll woken from another thread, effects and music on the mixer.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/sdl/sdl_audio.h"
#include "tests/platform/sdl/sdl_window_fixture.h"

namespace bp::sdl::testing {
namespace {

SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = sym;
    return event;
}

struct EventCase {
    std::string name;
    std::function<SDL_Event(Uint32 windowId)> event;
    std::function<bool(const InputFrame&)> seen;
};

SDL_Event mouseButton(Uint32 type, Uint32 windowId, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = windowId;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// In an 800 x 800 window the canvas is 450 wide from x = 175: window (400, 400) is the canvas's
// centre, window (220, 80) is canvas (72, 128).
TEST_F(DummyWindow, EventsReachTheFrameAsTheLoopReadsThem) {
    open(800, 800);
    ASSERT_TRUE(host_);
    const std::vector<EventCase> cases{
        {"left arrow released", [](Uint32) { return key(SDL_KEYUP, SDLK_LEFT); }, [](const InputFrame& f) { return f.leftReleased && !f.rightReleased; }},
        {"right arrow released", [](Uint32) { return key(SDL_KEYUP, SDLK_RIGHT); }, [](const InputFrame& f) { return f.rightReleased && !f.leftReleased; }},
        {"escape released", [](Uint32) { return key(SDL_KEYUP, SDLK_ESCAPE); }, [](const InputFrame& f) { return f.backReleased; }},
        {"F12 released", [](Uint32) { return key(SDL_KEYUP, SDLK_F12); }, [](const InputFrame& f) { return f.screenshotReleased; }},
        {"arrow pressed only", [](Uint32) { return key(SDL_KEYDOWN, SDLK_LEFT); }, [](const InputFrame& f) { return f.anyEvent && !f.leftReleased; }},
        {"backspace", [](Uint32) { return key(SDL_KEYDOWN, SDLK_BACKSPACE); }, [](const InputFrame& f) { return f.backspace; }},
        {"return", [](Uint32) { return key(SDL_KEYDOWN, SDLK_RETURN); }, [](const InputFrame& f) { return f.enter; }},
        {"keypad enter", [](Uint32) { return key(SDL_KEYDOWN, SDLK_KP_ENTER); }, [](const InputFrame& f) { return f.enter; }},
        {"typed text",
         [](Uint32 window) {
             SDL_Event event{};
             event.type = SDL_TEXTINPUT;
             event.text.windowID = window;
             SDL_strlcpy(event.text.text, "すし", sizeof event.text.text);
             return event;
         },
         [](const InputFrame& f) { return f.typed == "すし"; }},
        {"mouse pressed at the centre", [](Uint32 window) { return mouseButton(SDL_MOUSEBUTTONDOWN, window, 400, 400); },
         [](const InputFrame& f) {
             return f.pointerPressed && f.pointerHeld && std::abs(f.pointerX - 640) < 2 && std::abs(f.pointerY - 640) < 2;
         }},
        {"mouse released off the centre", [](Uint32 window) { return mouseButton(SDL_MOUSEBUTTONUP, window, 220, 80); },
         [](const InputFrame& f) {
             return f.pointerReleased && !f.pointerHeld && std::abs(f.pointerX - 352) < 2 && std::abs(f.pointerY - 128) < 2;
         }},
        {"wheel",
         [](Uint32 window) {
             SDL_Event event{};
             event.type = SDL_MOUSEWHEEL;
             event.wheel.windowID = window;
             event.wheel.y = 2;
             event.wheel.preciseY = 2;
             return event;
         },
         [](const InputFrame& f) { return f.wheel == 2; }},
        {"quit", [](Uint32) { SDL_Event event{}; event.type = SDL_QUIT; return event; }, [](const InputFrame& f) { return f.quitRequested; }},
    };
    const Uint32 window = SDL_GetWindowID(host_->window());
    for (const EventCase& c : cases) {
        SDL_Event event = c.event(window);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << c.name;
        const InputFrame frame = host_->poll(0);
        EXPECT_TRUE(frame.anyEvent) << c.name;
        EXPECT_TRUE(c.seen(frame)) << c.name;
    }
}

// The HTTP worker wakes the loop from its blocking wait when an answer arrives.
TEST_F(DummyWindow, AWakeFromAnotherThreadEndsABlockedPoll) {
    open(540, 960);
    ASSERT_TRUE(host_);
    std::thread worker([] { SdlHost::wake(); });
    const auto start = std::chrono::steady_clock::now();
    const InputFrame frame = host_->poll(60);
    const auto waited = std::chrono::steady_clock::now() - start;
    worker.join();
    EXPECT_TRUE(frame.anyEvent);
    EXPECT_LT(waited, std::chrono::seconds(30)) << "the poll waited out its time instead";
}

// A second of a 440 Hz tone as a 16-bit mono WAV file.
void writeTone(const std::filesystem::path& file) {
    constexpr std::uint32_t kRate = 22050, kSamples = kRate;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    const auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + kSamples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(kSamples * 2);
    for (std::uint32_t i = 0; i < kSamples; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 2 * 3.14159265 * 440 / kRate))));
}

class DummyAudio : public ::testing::Test {
protected:
    void SetUp() override {
        writeTone(pictures_.path() / "SE/pop.wav");
        writeTone(pictures_.path() / "BGM/tune.wav");
    }
    // The mixer's channels that play now, and their volumes.
    static std::vector<int> playingVolumes() {
        std::vector<int> volumes;
        for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel)
            if (Mix_Playing(channel)) volumes.push_back(Mix_Volume(channel, -1));
        return volumes;
    }

    PictureFolder pictures_{"audio-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
};

TEST_F(DummyAudio, EffectsPlayOnFreeChannelsAtTheirVolumeUntilStopped) {
    SdlAudio mixer(pictures_.path());
    Audio& audio = mixer;  // the defaults of its calls are the interface's
    audio.setSeBaseVolume(0.5f);
    audio.playSe("SE/pop", {.volumeRate = 0.5f});
    audio.playSe("SE/pop");
    EXPECT_EQ(playingVolumes(), (std::vector<int>{32, 64}));  // of 128
    audio.stopAllSe();
    EXPECT_TRUE(playingVolumes().empty());
}

TEST_F(DummyAudio, MusicPlaysAtItsVolumeFollowsTheBaseVolumeAndStops) {
    SdlAudio mixer(pictures_.path());
    Audio& audio = mixer;  // the defaults of its calls are the interface's
    audio.playBgm("BGM/tune", {.volumeRate = 0.8f, .loop = true});
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_EQ(Mix_VolumeMusic(-1), 51);  // 0.5 x 0.8 of 128
    audio.setBgmBaseVolume(1);
    EXPECT_EQ(Mix_VolumeMusic(-1), 102);
    audio.fadeOutBgm(0.5f);
    EXPECT_EQ(Mix_FadingMusic(), MIX_FADING_OUT);
    audio.playBgm("BGM/tune", {}, true);
    EXPECT_TRUE(Mix_PlayingMusic());
    audio.stopBgm();
    EXPECT_FALSE(Mix_PlayingMusic());
}

TEST_F(DummyAudio, AMissingSoundIsReportedOnceAndPlaysNothing) {
    std::vector<std::string> errors;
    ScopedLogSink capture([&errors](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    SdlAudio mixer(pictures_.path());
    Audio& audio = mixer;  // the defaults of its calls are the interface's
    audio.playSe("SE/none");
    audio.playSe("SE/none");
    audio.playBgm("BGM/none");
    EXPECT_TRUE(playingVolumes().empty());
    EXPECT_FALSE(Mix_PlayingMusic());
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("SE/none.wav"), std::string::npos);
    EXPECT_NE(errors[1].find("BGM/none.wav"), std::string::npos);
}

}  // namespace
}  // namespace bp::sdl::testing
