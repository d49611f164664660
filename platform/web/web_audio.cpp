#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <system_error>

#include "platform/core/log.h"

namespace bp::web {
namespace {

EM_JS(void, bp_audio_open, (), {
    const Context = window.AudioContext || window.webkitAudioContext;
    const audio = {context: Context ? new Context({latencyHint: "interactive"}) : null, buffers: new Map(),
                   effects: new Set(), music: null};
    Module["bobblepipAudio"] = audio;
    if (!audio.context) return;
    const start = () => {
        if (audio.context.state !== "running") audio.context.resume();
    };
    for (const type of ["touchstart", "touchend", "mousedown", "keydown"])
        document.addEventListener(type, start, {capture: true, passive: true});
    // A hidden page is silent; shown again, it plays on from where it stood.
    let resumeWhenShown = false;
    document.addEventListener("visibilitychange", () => {
        if (document.hidden && audio.context.state === "running") {
            resumeWhenShown = true;
            audio.context.suspend();
        } else if (!document.hidden && resumeWhenShown) {
            resumeWhenShown = false;
            audio.context.resume();
        }
    });
    // Decoded once per file, from the packed data.
    audio.buffer = (file) => {
        if (!audio.buffers.has(file)) {
            const bytes = FS.readFile(file);
            const copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
            audio.buffers.set(file, audio.context.decodeAudioData(copy));
        }
        return audio.buffers.get(file);
    };
    audio.play = (file, volume, loop) => audio.buffer(file).then((buffer) => {
        const source = audio.context.createBufferSource();
        const gain = audio.context.createGain();
        source.buffer = buffer;
        source.loop = loop;
        gain.gain.value = volume;
        source.connect(gain).connect(audio.context.destination);
        source.start();
        return {source: source, gain: gain};
    });
});

EM_JS(void, bp_audio_effect, (const char* file, float volume, int loop), {
    const audio = Module["bobblepipAudio"];
    if (!audio.context) return;
    audio.play(UTF8ToString(file), volume, !!loop).then((voice) => {
        audio.effects.add(voice.source);
        voice.source.onended = () => audio.effects.delete(voice.source);
    }).catch((error) => console.warn("bobblepip: sound", error));
});

// Looping effects do not end by themselves; this is what stops them.
EM_JS(void, bp_audio_stop_effects, (), {
    const audio = Module["bobblepipAudio"];
    for (const source of audio.effects) source.stop();
    audio.effects.clear();
});

// The music that plays now, unless it ended or fades out.
EM_JS(int, bp_audio_music_playing, (const char* file), {
    const music = Module["bobblepipAudio"].music;
    return music && music.file === UTF8ToString(file) && !music.ended && !music.fading ? 1 : 0;
});

// The current music is cleared at once, so new music can start while the old one still fades.
// Setting the present gain at `now` gives the ramp its starting point: with the clock at 10 and a
// fade of 2, the gain reaches 0 and the source stops at 12.
EM_JS(void, bp_audio_stop_music, (float fadeSeconds), {
    const audio = Module["bobblepipAudio"];
    const music = audio.music;
    audio.music = null;
    if (!music || !audio.context) return;
    music.fading = true;
    music.voice.then((voice) => {
        const now = audio.context.currentTime;
        voice.gain.gain.cancelScheduledValues(now);
        voice.gain.gain.setValueAtTime(voice.gain.gain.value, now);
        voice.gain.gain.linearRampToValueAtTime(0, now + fadeSeconds);
        voice.source.stop(now + fadeSeconds);
    }).catch(() => {});
});

// The record becomes current before decoding ends, so a request for the same file meanwhile
// already finds it playing.
EM_JS(void, bp_audio_music, (const char* file, float volume, int loop), {
    const audio = Module["bobblepipAudio"];
    if (!audio.context) return;
    const music = {file: UTF8ToString(file), ended: false, fading: false};
    music.voice = audio.play(music.file, volume, !!loop);
    music.voice.then((voice) => { voice.source.onended = () => { music.ended = true; }; })
        .catch((error) => console.warn("bobblepip: music", error));
    audio.music = music;
});

EM_JS(void, bp_audio_music_volume, (float volume), {
    const audio = Module["bobblepipAudio"];
    if (!audio.music || audio.music.fading) return;
    audio.music.voice.then((voice) => voice.gain.gain.setValueAtTime(volume, audio.context.currentTime)).catch(() => {});
});

float clamped(float volume) { return std::clamp(volume, 0.0f, 1.0f); }

}  // namespace

WebAudio::WebAudio(std::filesystem::path assetDir, ArrivingFiles* arriving)
    : assetDir_(std::move(assetDir)), arriving_(arriving) {
    bp_audio_open();
}

// Music comes in its turn, after what the screens need; an effect asks for its pack.
std::string WebAudio::file(const std::string& path, bool music) const {
    std::error_code ec;
    const auto found = assetDir_ / (path + ".wav");
    if (std::filesystem::exists(found, ec)) return found.string();
    if (arriving_ && (music ? arriving_->coming(found) : arriving_->wanted(found))) return {};
    Log::error("sound missing: " + found.string());
    return {};
}

void WebAudio::filesArrived() {
    if (!awaitedMusic_) return;
    const AwaitedMusic music = *awaitedMusic_;
    awaitedMusic_.reset();
    playBgm(music.path, music.options, true);
}

void WebAudio::playSe(const std::string& path, PlayOptions options) {
    const std::string found = file(path, false);
    if (!found.empty()) bp_audio_effect(found.c_str(), clamped(seVolume_ * options.volumeRate), options.loop);
}

void WebAudio::playBgm(const std::string& path, PlayOptions options, bool restart) {
    awaitedMusic_.reset();
    const std::string found = file(path, true);
    if (found.empty()) {
        if (arriving_ && arriving_->coming(assetDir_ / (path + ".wav"))) {
            bp_audio_stop_music(0);
            awaitedMusic_ = AwaitedMusic{path, options};
        }
        return;
    }
    if (!restart && bp_audio_music_playing(found.c_str())) return;
    bp_audio_stop_music(0);
    musicRate_ = options.volumeRate;
    bp_audio_music(found.c_str(), clamped(bgmVolume_ * musicRate_), options.loop);
}

void WebAudio::fadeOutBgm(float seconds) {
    awaitedMusic_.reset();
    bp_audio_stop_music(std::max(seconds, 0.0f));
}

void WebAudio::stopBgm() {
    awaitedMusic_.reset();
    bp_audio_stop_music(0);
}

void WebAudio::stopAllSe() { bp_audio_stop_effects(); }

// The rate kept from playBgm lets a new base volume scale the current music again: base 0.5 with
// rate 0.8 gives 0.4, while 0.8 with 1.5 gives 1.2, clamped to 1.
void WebAudio::setBgmBaseVolume(float volume) {
    bgmVolume_ = volume;
    bp_audio_music_volume(clamped(bgmVolume_ * musicRate_));
}

}  // namespace bp::web
