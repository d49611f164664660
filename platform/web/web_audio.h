// Music and sound effects through the browser's Web Audio, decoded and mixed by the browser
// off the page's thread (a mixer in the page would cost the idle title a core's percent).
// The context starts with the first touch, click or key, as browsers require.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/arriving_files.h"
#include "platform/core/audio.h"

namespace bp::web {

class WebAudio final : public Audio {
public:
    // `assetDir`: the packed folder with the WAV files of SE/ and BGM/. With `arriving`, a sound
    // effect on its way is skipped (and asked for), and music on its way starts when it arrives.
    explicit WebAudio(std::filesystem::path assetDir, ArrivingFiles* arriving = nullptr);
    // Files arrived: the music asked for meanwhile starts.
    void filesArrived();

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
    struct AwaitedMusic {
        std::string path;
        PlayOptions options;
    };

    // The file of a sound; empty when it is missing or (`music` or not) still on its way.
    std::string file(const std::string& path, bool music) const;

    std::filesystem::path assetDir_;
    ArrivingFiles* arriving_;
    std::optional<AwaitedMusic> awaitedMusic_;
    float musicRate_ = 1;
    float bgmVolume_ = 0.5f, seVolume_ = 0.5f;
};

}  // namespace bp::web
