#include "shell/AudioClient.h"

#include "shell/AudioManager.h"

void AudioClient::TurnAudio(bool on) {
    if (audio) audio->SetVolume(on ? 1.0f : 0.0f);
}

void AudioClient::OnEnable() {
    AudioManager::instance()->AddAudioClient(this);
}

void AudioClient::OnDisable() {
    if (AudioManager::HasInstance()) AudioManager::instance()->RemoveAudioClient(this);
}
