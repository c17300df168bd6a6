#include "shell/MusicManager.h"

#include "data/GameData.h"

void MusicManager::OnCreate() {
    live = this;
}

void MusicManager::Start() {
    Turn(GameData::GetData().music);
}

void MusicManager::Turn(bool on) {
    if (bgMusic) bgMusic->SetVolume(on ? MUSIC_VOLUME : 0.0f);
}

void MusicManager::OnDestroy() {
    if (live == this) live = nullptr;
}
