// Music and sound effects addressed by resource path ("SE/gan", "BGM/music"), with a base
// volume for each that the settings change.
#pragma once

#include <string>

namespace bp {

struct PlayOptions {
    float volumeRate = 1;
    bool loop = false;
};

class Audio {
public:
    virtual ~Audio() = default;
    virtual void playSe(const std::string& path, PlayOptions options = {}) = 0;
    // With `restart` false, a track that already plays keeps playing.
    virtual void playBgm(const std::string& path, PlayOptions options = {}, bool restart = false) = 0;
    virtual void fadeOutBgm(float seconds) = 0;
    virtual void stopBgm() = 0;
    virtual void stopAllSe() = 0;
    virtual void setBgmBaseVolume(float volume) = 0;
    virtual void setSeBaseVolume(float volume) = 0;
    virtual float bgmBaseVolume() const = 0;
    virtual float seBaseVolume() const = 0;
};

}  // namespace bp
