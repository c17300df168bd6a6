#include "platform/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/Application.h"

namespace platform {

// Opens the mixer on first use. With no sound device, or none configured, SDL's silent
// dummy driver takes its place so that every source still plays (and reports playing).
class AudioSystem {
public:
    static bool Ensure() {
        static bool tried = false, ready = false;
        if (tried) return ready;
        tried = true;
        ready = Open(nullptr) || Open("dummy");
        if (!ready) Debug::LogWarning(std::string("audio: no device, sounds are muted: ") + Mix_GetError());
        return ready;
    }
    static void SetLength(AudioClip& clip, float seconds) { clip.length = seconds; }
    static void SetName(AudioClip& clip, std::string name) { clip.name = std::move(name); }
    static std::vector<const AudioSource*>& Owners() {
        static std::vector<const AudioSource*> owners;
        return owners;
    }

private:
    static bool Open(const char* driver) {
        if (driver) {
            if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
        }
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return false;
        Mix_AllocateChannels(32);
        Owners().assign(32, nullptr);
        return true;
    }
};

namespace {
std::map<std::string, std::weak_ptr<AudioClip>>& ClipCache() {
    static std::map<std::string, std::weak_ptr<AudioClip>> cache;
    return cache;
}
}  // namespace

AudioClipPtr AudioClip::Load(const std::string& assetPath) {
    if (auto it = ClipCache().find(assetPath); it != ClipCache().end())
        if (auto live = it->second.lock()) return live;
    std::string file = Resources::AssetPath(assetPath);
    if (file.empty()) {
        Debug::LogWarning("AudioClip::Load: no asset " + assetPath);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>();
    std::string name = assetPath.substr(assetPath.find_last_of('/') + 1);
    AudioSystem::SetName(*clip, name.substr(0, name.find_last_of('.')));
    if (AudioSystem::Ensure()) {
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) {
            Debug::LogWarning("AudioClip::Load: cannot read " + file + ": " + Mix_GetError());
            return nullptr;
        }
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        int bytesPerFrame = channels * (SDL_AUDIO_BITSIZE(format) / 8);
        if (frequency > 0 && bytesPerFrame > 0)
            AudioSystem::SetLength(*clip, static_cast<float>(chunk->alen) / bytesPerFrame / frequency);
        clip->backendData = chunk;
    }
    ClipCache()[assetPath] = clip;
    return clip;
}

AudioClip::~AudioClip() {
    // SDL_mixer halts the channels still playing the chunk before freeing it.
    if (backendData) Mix_FreeChunk(static_cast<Mix_Chunk*>(backendData));
}

float AudioClip::LengthSeconds() const {
    return length;
}

void AudioSource::SetVolume(float v) {
    volume = Mathf::Clamp01(v);
    if (IsPlaying()) Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
}

void AudioSource::Play() {
    ++playCount;
    Stop();
    if (!clip || !clip->backendData || !AudioSystem::Ensure()) return;
    auto* chunk = static_cast<Mix_Chunk*>(clip->backendData);
    // Set the volume on a free channel before it starts, so no loud first buffer slips out.
    int ch = -1;
    auto& owners = AudioSystem::Owners();
    for (int i = 0; i < static_cast<int>(owners.size()); ++i)
        if (!Mix_Playing(i)) {
            ch = i;
            break;
        }
    if (ch < 0) return;  // every channel busy: this sound is dropped
    Mix_Volume(ch, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
    channel = Mix_PlayChannel(ch, chunk, loop ? -1 : 0);
    if (channel >= 0) owners[channel] = this;
}

void AudioSource::Stop() {
    if (IsPlaying()) Mix_HaltChannel(channel);
    if (channel >= 0 && channel < static_cast<int>(AudioSystem::Owners().size()) &&
        AudioSystem::Owners()[channel] == this)
        AudioSystem::Owners()[channel] = nullptr;
    channel = -1;
}

bool AudioSource::IsPlaying() const {
    const auto& owners = AudioSystem::Owners();
    return channel >= 0 && channel < static_cast<int>(owners.size()) && owners[channel] == this &&
           Mix_Playing(channel) && clip && Mix_GetChunk(channel) == clip->backendData;
}

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDestroy() {
    Stop();
}

}  // namespace platform
