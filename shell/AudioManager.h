#pragma once
// Plays the numbered sound effects and applies the sound switch to every AudioClient.
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/scene/MonoSingleton.h"
#include "shell/AudioListing.h"

class AudioClient;

class AudioManager : public platform::MonoSingleton<AudioManager> {
public:
    std::vector<platform::AudioSource*> _au;  // indexed by AudioListing
    std::vector<AudioClient*> audioClients;

    // Starts effect `audio` from its beginning when GameData.sound is on.
    void Play(AudioListing audio);
    void OnTurnAudio(bool on);
    // Registers once; in either case applies the current sound switch at once.
    void AddAudioClient(AudioClient* a);
    void RemoveAudioClient(AudioClient* a);

    // Adds one source per effect (assets sound/<name>.wav) under this object. Used by scenes
    // and by a manager that instance() had to create.
    void CreateDefaultSources();
    static const char* ClipPath(AudioListing audio);

    void Init() override;
};
