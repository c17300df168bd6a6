#include "net/AES.h"

#include <algorithm>
#include <memory>

#include <openssl/err.h>
#include <openssl/evp.h>

#include "net/Base64.h"

namespace Pexa {

namespace {
constexpr size_t BLOCK = 16;

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

std::string OpenSslError(std::string_view what) {
    std::string message(what);
    if (const unsigned long code = ERR_get_error(); code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        message += ": ";
        message += text;
    }
    ERR_clear_error();  // leave nothing behind for the next caller on this thread
    return message;
}

// One whole CBC pass with PKCS#7 padding; nothing on failure with `error` set.
std::optional<std::vector<uint8_t>> Run(bool encrypt, std::span<const uint8_t> input, const AesConfig& config,
                                        std::string* error) {
    auto fail = [&](std::string_view what) -> std::optional<std::vector<uint8_t>> {
        const std::string message = OpenSslError(what);
        if (error) *error = message;
        return std::nullopt;
    };
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) return fail("cannot allocate a cipher context");
    const int ok = encrypt ? EVP_EncryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, config.key.data(),
                                                config.iv.data())
                           : EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, config.key.data(),
                                                config.iv.data());
    if (ok != 1) return fail("cannot set up AES-128-CBC");

    // EVP takes int lengths; frames are far smaller, but guard the cast.
    if (input.size() > static_cast<size_t>(INT32_MAX - BLOCK)) return fail("input too long");
    const int inputLength = static_cast<int>(input.size());
    std::vector<uint8_t> output(input.size() + BLOCK);
    int written = 0;
    int finalWritten = 0;
    if (encrypt) {
        if (EVP_EncryptUpdate(context.get(), output.data(), &written, input.data(), inputLength) != 1 ||
            EVP_EncryptFinal_ex(context.get(), output.data() + written, &finalWritten) != 1)
            return fail("encryption failed");
    } else {
        if (EVP_DecryptUpdate(context.get(), output.data(), &written, input.data(), inputLength) != 1 ||
            EVP_DecryptFinal_ex(context.get(), output.data() + written, &finalWritten) != 1)
            return fail("bad padding");
    }
    output.resize(static_cast<size_t>(written + finalWritten));
    return output;
}
}  // namespace

AesConfig AES::GetRijndaelManaged(std::string_view secretKey) {
    AesConfig config;
    std::copy_n(secretKey.begin(), std::min(secretKey.size(), config.key.size()), config.key.begin());
    config.iv = config.key;
    return config;
}

std::vector<uint8_t> AES::Encrypt(std::span<const uint8_t> plainBytes, const AesConfig& configuration) {
    // Fails only when OpenSSL cannot allocate; the caller then sends nothing enciphered.
    return Run(true, plainBytes, configuration, nullptr).value_or(std::vector<uint8_t>{});
}

std::vector<uint8_t> AES::Encrypt(std::span<const uint8_t> plainBytes, std::string_view key) {
    return Encrypt(plainBytes, GetRijndaelManaged(key));
}

std::optional<std::vector<uint8_t>> AES::Decrypt(std::span<const uint8_t> encryptedData,
                                                 const AesConfig& configuration, std::string* error) {
    if (encryptedData.empty() || encryptedData.size() % BLOCK != 0) {
        if (error)
            *error = "cipher text length " + std::to_string(encryptedData.size()) +
                     " is not a positive multiple of 16";
        return std::nullopt;
    }
    return Run(false, encryptedData, configuration, error);
}

std::optional<std::vector<uint8_t>> AES::Decrypt(std::span<const uint8_t> encryptedBytes,
                                                 std::string_view key, std::string* error) {
    return Decrypt(encryptedBytes, GetRijndaelManaged(key), error);
}

std::string AES::Encrypt(std::string_view plainText, std::string_view key) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(plainText.data());
    return Base64::Encode(Encrypt(std::span(bytes, plainText.size()), key));
}

std::optional<std::string> AES::Decrypt(std::string_view encryptedText, std::string_view key,
                                        std::string* error) {
    const auto cipherText = Base64::Decode(encryptedText);
    if (!cipherText) {
        if (error) *error = "not Base64";
        return std::nullopt;
    }
    const auto plain = Decrypt(*cipherText, key, error);
    if (!plain) return std::nullopt;
    return std::string(plain->begin(), plain->end());
}

}  // namespace Pexa
