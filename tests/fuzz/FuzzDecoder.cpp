// Fuzzes the frame decoder in both directions, in the clear, behind the cipher and through
// the Base64 text path. The first input byte picks the mode:
//   bit 0: decode as the server (client-to-server types) instead of as the client
//   bit 1: encipher the rest of the frame's payload first and mark byte 2 = 1
//   bit 2: read the rest as Base64 text first, as the endpoint's text path does
// Beyond "no crash", a decoded message must survive re-encoding: its frame decodes again,
// and after one more round the bytes no longer change.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "net/AES.h"
#include "net/Base64.h"
#include "net/FrameCodec.h"
#include "online/messages/Catalogue.h"

namespace {

using namespace Pexa;

constexpr std::string_view FUZZ_KEY = "fuzz-only-key-01";  // not the game's key

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckReencoding(const BaseMessage& message, const MessageRegistry& registry) {
    const std::vector<uint8_t> first = EncodeFrame(message, FUZZ_KEY);
    const DecodeResult again = DecodeFrame(first, registry, FUZZ_KEY);
    Require(again.Ok());
    Require(&again.message->Descriptor() == &message.Descriptor());
    const std::vector<uint8_t> second = EncodeFrame(*again.message, FUZZ_KEY);
    const DecodeResult third = DecodeFrame(second, registry, FUZZ_KEY);
    Require(third.Ok());
    Require(EncodeFrame(*third.message, FUZZ_KEY) == second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    std::vector<uint8_t> frame(data + 1, data + size);

    if (mode & 4) {
        const std::string_view text(reinterpret_cast<const char*>(frame.data()), frame.size());
        auto decoded = Base64::Decode(text);
        if (!decoded) return 0;
        Require(Base64::Decode(Base64::Encode(*decoded)) == decoded);
        frame = std::move(*decoded);
    }
    if ((mode & 2) && frame.size() > HEADER_SIZE) {
        const std::span<const uint8_t> payload(frame.data() + HEADER_SIZE, frame.size() - HEADER_SIZE);
        const std::vector<uint8_t> cipherText = AES::Encrypt(payload, FUZZ_KEY);
        Require(AES::Decrypt(cipherText, FUZZ_KEY) == std::vector<uint8_t>(payload.begin(), payload.end()));
        frame.resize(HEADER_SIZE);
        frame.insert(frame.end(), cipherText.begin(), cipherText.end());
        frame[2] = 1;
    }

    const MessageRegistry& registry = (mode & 1) ? ServerRegistry() : ClientRegistry();
    const DecodeResult result = DecodeFrame(frame, registry, FUZZ_KEY);
    Require(result.Ok() == result.dropReason.empty());
    Require(!result.unknownKey || result.silent);
    if (result.Ok()) CheckReencoding(*result.message, registry);
    return 0;
}
