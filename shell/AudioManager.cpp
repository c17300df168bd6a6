#include "shell/AudioManager.h"

#include <algorithm>

#include "data/GameData.h"
#include "platform/scene/GameObject.h"
#include "shell/AudioClient.h"

namespace {
constexpr const char* CLIP_PATHS[AUDIO_LISTING_COUNT] = {
    "sound/move.wav",       "sound/hit.wav",         "sound/select.wav",       "sound/check.wav",
    "sound/lost.wav",       "sound/win.wav",         "sound/battle_start.wav", "sound/player_join.wav",
    "sound/player_out.wav", "sound/new_message.wav", "sound/drop.wav"};
}

const char* AudioManager::ClipPath(AudioListing audio) {
    return CLIP_PATHS[static_cast<int>(audio)];
}

void AudioManager::Init() {
    CreateDefaultSources();
}

void AudioManager::CreateDefaultSources() {
    _au.clear();
    for (int i = 0; i < AUDIO_LISTING_COUNT; ++i) {
        std::string path = CLIP_PATHS[i];
        std::string name = path.substr(path.find('/') + 1, path.rfind('.') - path.find('/') - 1);
        auto* go = platform::GameObject::Create("Sfx_" + name, GetTransform());
        auto* source = go->AddComponent<platform::AudioSource>();
        source->clip = platform::AudioClip::Load(path);
        _au.push_back(source);
    }
}

void AudioManager::Play(AudioListing audio) {
    if (!GameData::GetData().sound) return;
    size_t i = static_cast<size_t>(audio);
    if (i < _au.size() && _au[i]) _au[i]->Play();
}

void AudioManager::OnTurnAudio(bool on) {
    std::vector<AudioClient*> clients = audioClients;
    for (AudioClient* client : clients) client->TurnAudio(on);
}

void AudioManager::AddAudioClient(AudioClient* a) {
    if (std::find(audioClients.begin(), audioClients.end(), a) == audioClients.end())
        audioClients.push_back(a);
    a->TurnAudio(GameData::GetData().sound);
}

void AudioManager::RemoveAudioClient(AudioClient* a) {
    std::erase(audioClients, a);
}
