// 16-bit PCM WAV files: encoding a finished sound into bytes and writing them to disk.
#include "tools/soundgen/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace soundgen {
namespace {

// Turns a Sound into the bytes of a WAV file in memory, then saves them. encodeWav sends the
// header and then the samples through LittleEndianWriter, which appends to a vector it only refers
// to, so that vector must outlive it. writeWav finishes encoding before it opens and truncates the
// target file.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    void tag(std::string_view fourCc) { bytes_.insert(bytes_.end(), fourCc.begin(), fourCc.end()); }
    void u16(std::uint32_t v) {
        for (int i = 0; i < 2; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }

private:
    std::vector<std::uint8_t>& bytes_;
};

constexpr std::uint32_t kBytesPerSample = 2;

}  // namespace

std::vector<std::uint8_t> encodeWav(const Sound& sound) {
    const auto channels = static_cast<std::uint32_t>(sound.channels);
    const auto dataBytes = static_cast<std::uint32_t>(sound.interleaved.size() * kBytesPerSample);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    LittleEndianWriter out(bytes);
    out.tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 is 36.
    out.u32(36 + dataBytes);
    out.tag("WAVE");
    out.tag("fmt ");
    out.u32(16);
    out.u16(1);  // integer PCM
    out.u16(channels);
    out.u32(kSampleRate);
    out.u32(kSampleRate * channels * kBytesPerSample);
    out.u16(channels * kBytesPerSample);
    out.u16(16);
    out.tag("data");
    out.u32(dataBytes);
    for (float x : sound.interleaved) {
        // Clamping must come before the cast: 1.5 would scale to about 49150, beyond 16 bits, but
        // becomes 32767.
        const auto value = static_cast<std::int16_t>(std::lrint(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
        out.u16(static_cast<std::uint16_t>(value));
    }
    return bytes;
}

void writeWav(const std::filesystem::path& file, const Sound& sound) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    const std::vector<std::uint8_t> bytes = encodeWav(sound);
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open stays failed through the write, so this test catches both
    // cases.
    if (!stream) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace soundgen
