#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/log.h"

namespace bp::sdl {
namespace {

// Rounds to the nearest mixer step: with a maximum of 128, 0.7 gives 89.6 and becomes 90.
int mixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

}  // namespace

SdlAudio::SdlAudio(std::filesystem::path assetDir) : assetDir_(std::move(assetDir)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::warning(std::string("audio unavailable, playing silently: ") + SDL_GetError());
        return;
    }
    Mix_AllocateChannels(24);
    open_ = true;
}

SdlAudio::~SdlAudio() {
    if (!open_) return;
    // Playback stops before the chunks and music are freed, and both are freed before the mixer
    // closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::filesystem::path SdlAudio::file(const std::string& path) const { return assetDir_ / (path + ".wav"); }

Mix_Chunk* SdlAudio::chunk(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    Mix_Chunk* loaded = Mix_LoadWAV(file(path).c_str());
    if (!loaded) Log::error("sound missing: " + file(path).string());
    // A failed load is cached as null, so a missing effect is logged once.
    chunks_[path] = loaded;
    return loaded;
}

void SdlAudio::playSe(const std::string& path, PlayOptions options) {
    if (!open_) return;
    Mix_Chunk* c = chunk(path);
    if (!c) return;
    // Channel -1 picks a free one; when all are busy the effect is dropped. The volume is set on
    // every play because a channel keeps its previous one.
    const int channel = Mix_PlayChannel(-1, c, options.loop ? -1 : 0);
    if (channel >= 0) Mix_Volume(channel, mixVolume(seVolume_ * options.volumeRate));
}

void SdlAudio::playBgm(const std::string& path, PlayOptions options, bool restart) {
    if (!open_) return;
    // A track that is fading does not count as playing, so asking for it again starts it afresh.
    if (!restart && path == musicPath_ && Mix_PlayingMusic() && !Mix_FadingMusic()) return;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = Mix_LoadMUS(file(path).c_str());
    musicPath_ = path;
    if (!music_) {
        Log::error("music missing: " + file(path).string());
        return;
    }
    musicRate_ = options.volumeRate;
    applyMusicVolume();
    // Here 1 means play once, whereas Mix_PlayChannel counts extra repeats and uses 0.
    Mix_PlayMusic(music_, options.loop ? -1 : 1);
}

void SdlAudio::fadeOutBgm(float seconds) {
    if (open_) Mix_FadeOutMusic(static_cast<int>(seconds * 1000));
}

void SdlAudio::stopBgm() {
    if (!open_) return;
    Mix_HaltMusic();
    musicPath_.clear();
}

void SdlAudio::stopAllSe() {
    if (open_) Mix_HaltChannel(-1);
}

void SdlAudio::setBgmBaseVolume(float volume) {
    bgmVolume_ = volume;
    applyMusicVolume();
}

void SdlAudio::setSeBaseVolume(float volume) { seVolume_ = volume; }

void SdlAudio::applyMusicVolume() {
    if (open_) Mix_VolumeMusic(mixVolume(bgmVolume_ * musicRate_));
}

}  // namespace bp::sdl
