#pragma once
// Placed beside a sound source of its own so that the sound switch silences it too.
#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"

class AudioClient : public platform::Component {
public:
    platform::AudioSource* audio = nullptr;

    void TurnAudio(bool on);

protected:
    void OnEnable() override;
    void OnDisable() override;
};
