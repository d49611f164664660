// 16-bit PCM WAV files: encoding a finished sound into bytes and writing them to disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/soundgen/signal.h"

namespace soundgen {

// Samples outside [-1, 1] are clamped rather than wrapped.
std::vector<std::uint8_t> encodeWav(const Sound& sound);
// Creates missing parent folders; throws std::runtime_error when the file cannot be written.
void writeWav(const std::filesystem::path& file, const Sound& sound);

}  // namespace soundgen
