#pragma once
// Holds the background music; its volume follows GameData.music (0.45 on, 0 off).
#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"

class MusicManager : public platform::Component {
public:
    static constexpr float MUSIC_VOLUME = 0.45f;

    platform::AudioSource* bgMusic = nullptr;

    // The live music player, or nullptr.
    static MusicManager* instance() { return live; }
    void Turn(bool on);

protected:
    void OnCreate() override;
    void Start() override;
    void OnDestroy() override;

private:
    static inline MusicManager* live = nullptr;
};
