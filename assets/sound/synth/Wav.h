#pragma once
// 16-bit PCM mono WAV encoding.

#include <cstdint>
#include <string>
#include <vector>

namespace synth {

std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int rate);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace synth
