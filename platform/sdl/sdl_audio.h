// Audio through SDL_mixer: effects as chunks on free channels, one music track at a time.
// Without an audio device every call quietly does nothing.
#pragma once

#include <SDL_mixer.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/core/audio.h"

namespace bp::sdl {

class SdlAudio final : public Audio {
public:
    explicit SdlAudio(std::filesystem::path assetDir);
    ~SdlAudio() override;

    void playSe(const std::string& path, PlayOptions options) override;
    void playBgm(const std::string& path, PlayOptions options, bool restart) override;
    void fadeOutBgm(float seconds) override;
    void stopBgm() override;
    void stopAllSe() override;
    void setBgmBaseVolume(float volume) override;
    void setSeBaseVolume(float volume) override;
    float bgmBaseVolume() const override { return bgmVolume_; }
    float seBaseVolume() const override { return seVolume_; }

private:
    Mix_Chunk* chunk(const std::string& path);
    std::filesystem::path file(const std::string& path) const;
    void applyMusicVolume();

    std::filesystem::path assetDir_;
    bool open_ = false;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    float musicRate_ = 1;
    float bgmVolume_ = 0.5f, seVolume_ = 0.5f;
};

}  // namespace bp::sdl
