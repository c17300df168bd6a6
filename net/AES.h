#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Pexa {

// Cipher configuration: AES-128-CBC with PKCS#7 padding, the IV equal to the key bytes.
struct AesConfig {
    std::array<uint8_t, 16> key{};
    std::array<uint8_t, 16> iv{};
};

// The payload cipher. Stateless: every call works from the configuration it is given.
// Equal plain texts give equal cipher texts, since every chain starts from the same IV.
class AES {
public:
    AES() = delete;

    // Key bytes = the first 16 bytes of the key's UTF-8 form, zero-filled when shorter.
    static AesConfig GetRijndaelManaged(std::string_view secretKey);

    // Cipher text of length round_up(n + 1, 16).
    static std::vector<uint8_t> Encrypt(std::span<const uint8_t> plainBytes, const AesConfig& configuration);
    static std::vector<uint8_t> Encrypt(std::span<const uint8_t> plainBytes, std::string_view key);
    // Nothing when the length is not a positive multiple of 16 or the padding is malformed;
    // `error` then says why.
    static std::optional<std::vector<uint8_t>> Decrypt(std::span<const uint8_t> encryptedData,
                                                       const AesConfig& configuration,
                                                       std::string* error = nullptr);
    static std::optional<std::vector<uint8_t>> Decrypt(std::span<const uint8_t> encryptedBytes,
                                                       std::string_view key, std::string* error = nullptr);

    // Text forms: UTF-8 text enciphered to Base64, and back.
    static std::string Encrypt(std::string_view plainText, std::string_view key);
    static std::optional<std::string> Decrypt(std::string_view encryptedText, std::string_view key,
                                              std::string* error = nullptr);
};

}  // namespace Pexa
