// Sources on the silent dummy device: playing, looping, stopping and volume while playing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/app/Runtime.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"

namespace presentation_test {
namespace {

using namespace platform;
namespace fs = std::filesystem;

void WriteTone(const fs::path& file, double seconds) {
    const int rate = 44100;
    const auto samples = static_cast<std::uint32_t>(rate * seconds);
    auto u32 = [](std::ofstream& o, std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream o(file, std::ios::binary);
    o.write("RIFF", 4);
    u32(o, 36 + samples * 2);
    o.write("WAVEfmt ", 8);
    u32(o, 16);
    u16(o, 1);
    u16(o, 1);
    u32(o, rate);
    u32(o, rate * 2);
    u16(o, 2);
    u16(o, 16);
    o.write("data", 4);
    u32(o, samples * 2);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(o, static_cast<std::uint16_t>(std::lround(8000 * std::sin(i * 0.05))));
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("presentation_audio_" + std::to_string(::getpid()));
        fs::create_directories(root / "sound");
        WriteTone(root / "sound" / "tone.wav", 0.1);
        Resources::SetAssetRoot(root.string());
        AppOptions options;
        options.dataDir = (root / "data").string();  // the run's log stays in the test's folder
        Runtime::InitializeHeadless(options);
        SceneManager::Register("audio_test", [](LoadedScene&) {});
        SceneManager::LoadScene("audio_test");
        Runtime::RunFrame();
    }
    void TearDown() override {
        Runtime::Shutdown();
        fs::remove_all(root);
    }
    fs::path root;
};

TEST_F(AudioTest, SourcesPlayLoopStopAndChangeVolumeWhilePlaying) {
    AudioClipPtr clip = AudioClip::Load("sound/tone.wav");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Name(), "tone");
    EXPECT_NEAR(clip->LengthSeconds(), 0.1f, 0.01f);
    EXPECT_EQ(AudioClip::Load("sound/tone.wav"), clip);  // cached
    EXPECT_EQ(AudioClip::Load("sound/missing.wav"), nullptr);

    auto* once = GameObject::Create("Once")->AddComponent<AudioSource>();
    auto* looped = GameObject::Create("Loop")->AddComponent<AudioSource>();
    once->clip = looped->clip = clip;
    looped->loop = true;
    once->Play();
    looped->Play();
    EXPECT_TRUE(once->IsPlaying());
    EXPECT_TRUE(looped->IsPlaying());
    looped->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(looped->GetVolume(), 0.25f);
    EXPECT_TRUE(looped->IsPlaying());
    SDL_Delay(400);  // the dummy device mixes in real time
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(looped->IsPlaying());
    looped->Stop();
    EXPECT_FALSE(looped->IsPlaying());
    once->Play();
    EXPECT_EQ(once->PlayCount(), 2);
    once->clip = nullptr;
    once->Play();  // nothing to play: counted, silent
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_EQ(once->PlayCount(), 3);
}

// Run in a child process by the test below, with SDL's disk driver recording what is mixed.
TEST_F(AudioTest, DISABLED_PlaysLoudThenSilentForTheDiskRecording) {
    WriteTone(root / "sound" / "long.wav", 0.5);
    auto* source = GameObject::Create("Source")->AddComponent<AudioSource>();
    source->clip = AudioClip::Load("sound/long.wav");
    ASSERT_TRUE(source->clip);
    source->loop = true;
    source->Play();
    SDL_Delay(400);
    source->SetVolume(0);  // while it plays
    SDL_Delay(400);
    EXPECT_TRUE(source->IsPlaying());
}

double Rms(const std::vector<std::int16_t>& samples, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / (to - from)) : 0;
}

TEST(AudioVolume, AVolumeChangeTakesEffectWhileTheSoundPlays) {
    fs::path recording =
        fs::temp_directory_path() / ("presentation_disk_" + std::to_string(::getpid()) + ".raw");
    std::string command = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + recording.string() + " " +
                          fs::read_symlink("/proc/self/exe").string() +
                          " --gtest_also_run_disabled_tests"
                          " --gtest_filter=AudioTest.DISABLED_PlaysLoudThenSilentForTheDiskRecording"
                          " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(recording, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t v;
    while (in.read(reinterpret_cast<char*>(&v), 2)) samples.push_back(v);
    fs::remove(recording);
    // 44.1 kHz stereo: about 0.8 s recorded; loud in the first 0.3 s, silent in the last 0.2 s.
    const size_t rate = 44100 * 2;
    ASSERT_GT(samples.size(), rate * 6 / 10);
    EXPECT_GT(Rms(samples, rate / 20, rate * 3 / 10), 2000);
    EXPECT_LT(Rms(samples, samples.size() - rate / 5, samples.size()), 50);
}

}  // namespace
}  // namespace presentation_test
