// Sound effects, sound clients and the music follow the two switches.
#include "shell/AudioClient.h"
#include "shell/AudioManager.h"
#include "shell/MusicManager.h"
#include "tests/shell/ShellFixture.h"

namespace {

using platform::AudioSource;
using platform::GameObject;
using platform::Runtime;

class AudioTest : public ShellTest {
protected:
    AudioClient* MakeClient(const char* name) {
        // Fields are wired before the object wakes, as a scene build does.
        auto* go = GameObject::Create(name);
        go->SetActive(false);
        auto* client = go->AddComponent<AudioClient>();
        client->audio = go->AddComponent<AudioSource>();
        go->SetActive(true);
        return client;
    }
};

TEST_F(AudioTest, PlayHonoursTheSoundSwitch) {
    AudioManager* audio = AudioManager::instance();  // created with one source per effect
    ASSERT_EQ(audio->_au.size(), static_cast<size_t>(AUDIO_LISTING_COUNT));
    audio->Play(AudioListing::Hit);
    EXPECT_EQ(audio->_au[1]->PlayCount(), 1);
    GameData::GetData().sound = false;
    audio->Play(AudioListing::Hit);
    audio->Play(AudioListing::Win);
    EXPECT_EQ(audio->_au[1]->PlayCount(), 1);
    EXPECT_EQ(audio->_au[5]->PlayCount(), 0);
}

TEST_F(AudioTest, ClientsComeUpSilentWithSoundOffAndReturnWhenTurnedOn) {
    GameData::GetData().sound = false;
    AudioClient* a = MakeClient("A");
    AudioClient* b = MakeClient("B");
    Runtime::RunFrame();
    EXPECT_EQ(a->audio->GetVolume(), 0);
    EXPECT_EQ(b->audio->GetVolume(), 0);
    GameData::GetData().sound = true;
    AudioManager::instance()->OnTurnAudio(true);
    EXPECT_EQ(a->audio->GetVolume(), 1);
    EXPECT_EQ(b->audio->GetVolume(), 1);
}

TEST_F(AudioTest, ClientRegistersOnceAndLeavesWhenDisabled) {
    AudioClient* a = MakeClient("A");
    AudioManager* audio = AudioManager::instance();
    audio->AddAudioClient(a);
    EXPECT_EQ(audio->audioClients.size(), 1u);
    a->GetGameObject()->SetActive(false);
    a->GetGameObject()->SetActive(true);
    EXPECT_EQ(audio->audioClients.size(), 1u);
    a->GetGameObject()->SetActive(false);
    EXPECT_TRUE(audio->audioClients.empty());
}

TEST_F(AudioTest, MusicOffAtStartPlaysSilentlyAndTurnsUpWithoutRestarting) {
    GameData::GetData().music = false;
    auto* go = GameObject::Create("Music");
    auto* music = go->AddComponent<MusicManager>();
    music->bgMusic = go->AddComponent<AudioSource>();
    music->bgMusic->Play();
    EXPECT_EQ(MusicManager::instance(), music);
    Runtime::RunFrame();
    EXPECT_EQ(music->bgMusic->GetVolume(), 0);
    music->Turn(true);
    EXPECT_FLOAT_EQ(music->bgMusic->GetVolume(), 0.45f);
    EXPECT_EQ(music->bgMusic->PlayCount(), 1);
    GameObject::Destroy(go);
    Runtime::RunFrame();
    EXPECT_EQ(MusicManager::instance(), nullptr);
}

}  // namespace
