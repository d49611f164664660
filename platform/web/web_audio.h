// Music and sound effects through the browser's Web Audio, decoded and mixed by the browser
// off the page's thread (a mixer in the page would cost the idle title a core's percent).
// The context starts with the first touch, click or key, as browsers require.
#pragma once

#include <filesystem>
#include <string>

#include "platform/audio.h"

namespace bp::web {

class WebAudio final : public Audio {
public:
    // `assetDir`: the packed folder with the WAV files of SE/ and BGM/.
    explicit WebAudio(std::filesystem::path assetDir);

    void playSe(const std::string& path, PlayOptions options) override;
    void playBgm(const std::string& path, PlayOptions options, bool restart) override;
    void fadeOutBgm(float seconds) override;
    void stopBgm() override;
    void stopAllSe() override;
    void setBgmBaseVolume(float volume) override;
    void setSeBaseVolume(float volume) override { seVolume_ = volume; }
    float bgmBaseVolume() const override { return bgmVolume_; }
    float seBaseVolume() const override { return seVolume_; }

private:
    std::string file(const std::string& path) const;

    std::filesystem::path assetDir_;
    float musicRate_ = 1;
    float bgmVolume_ = 0.5f, seVolume_ = 0.5f;
};

}  // namespace bp::web
