// Frames per second (items_per_second) for encoding and decoding typical frames:
// the smallest (TurnRequest), a chat line (ChatResponse) and an enciphered SignInRequest.
//   build/<dir>/bin/protocol_bench

#include <benchmark/benchmark.h>

#include "net/FrameCodec.h"
#include "online/messages/Messages.h"

namespace {

using namespace Pexa;

constexpr std::string_view BENCH_KEY = "bench-only-key-1";  // not the game's key

TurnRequest MakeTurn() {
    TurnRequest turn;
    turn.TurnX = 7;
    turn.TurnY = 8;
    return turn;
}

ChatResponse MakeChat() {
    ChatResponse chat;
    chat.ResponseCode = 255;
    chat.FromUserId = "user-000123456";
    chat.Message = "Good game! Một ván hay quá — again?";
    return chat;
}

SignInRequest MakeSignIn() {
    SignInRequest signIn;
    signIn.RequestCode = SignInRequest::SIGN_TYPE_GUEST;
    signIn.Version = 42;
    signIn.OS = OS::Android;
    signIn.DeviceId = "3f2a9c0e-5b1d-4e8a-9f77-0c1d2e3f4a5b";
    signIn.DeviceName = "Pixel 7";
    signIn.Name = "Guest4821";
    signIn.CountryCode = "VN";
    return signIn;
}

void Encode(benchmark::State& state, const BaseMessage& message) {
    for (auto _ : state) benchmark::DoNotOptimize(EncodeFrame(message, BENCH_KEY));
    state.SetItemsProcessed(state.iterations());
}

void Decode(benchmark::State& state, const BaseMessage& message, const MessageRegistry& registry) {
    const std::vector<uint8_t> frame = EncodeFrame(message, BENCH_KEY);
    if (!DecodeFrame(frame, registry, BENCH_KEY).Ok()) state.SkipWithError("frame does not decode");
    for (auto _ : state) benchmark::DoNotOptimize(DecodeFrame(frame, registry, BENCH_KEY));
    state.SetItemsProcessed(state.iterations());
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
}

void BM_EncodeTurnRequest(benchmark::State& state) {
    Encode(state, MakeTurn());
}
void BM_DecodeTurnRequest(benchmark::State& state) {
    Decode(state, MakeTurn(), ServerRegistry());
}
void BM_EncodeChatResponse(benchmark::State& state) {
    Encode(state, MakeChat());
}
void BM_DecodeChatResponse(benchmark::State& state) {
    Decode(state, MakeChat(), ClientRegistry());
}
void BM_EncodeSignInRequestEnciphered(benchmark::State& state) {
    Encode(state, MakeSignIn());
}
void BM_DecodeSignInRequestEnciphered(benchmark::State& state) {
    Decode(state, MakeSignIn(), ServerRegistry());
}

BENCHMARK(BM_EncodeTurnRequest);
BENCHMARK(BM_DecodeTurnRequest);
BENCHMARK(BM_EncodeChatResponse);
BENCHMARK(BM_DecodeChatResponse);
BENCHMARK(BM_EncodeSignInRequestEnciphered);
BENCHMARK(BM_DecodeSignInRequestEnciphered);

}  // namespace

BENCHMARK_MAIN();
