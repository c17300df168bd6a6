#pragma once
// Sound clips and sources. Without a sound device (headless, CI) a silent dummy device plays.
#include <memory>
#include <string>

#include "platform/scene/Component.h"

namespace platform {

class AudioClip {
public:
    // Loads a WAV asset ("sound/hit.wav"); cached; nullptr when missing.
    static std::shared_ptr<AudioClip> Load(const std::string& assetPath);
    ~AudioClip();
    float LengthSeconds() const;
    const std::string& Name() const { return name; }
    void* backendData = nullptr;

private:
    std::string name;
    float length = 0;
    friend class AudioSystem;
};
using AudioClipPtr = std::shared_ptr<AudioClip>;

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    bool loop = false;
    bool playOnAwake = false;

    float GetVolume() const { return volume; }
    void SetVolume(float v);  // takes effect at once, also while playing
    void Play();              // from the start
    void Stop();
    bool IsPlaying() const;
    int PlayCount() const { return playCount; }  // how often Play was called (tests)

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    float volume = 1;
    int channel = -1;
    int playCount = 0;
};

}  // namespace platform
