#pragma once
// The short celebration of a won match: a burst of paper confetti thrown up from behind the
// result card, falling and fluttering, and a few stars twinkling round the card. Flakes are
// plain fills (no picture to resize while they turn), stars keep one size. It plays for
// under two seconds and then deactivates itself, so a result at rest costs no frames.
#include <cstdint>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/ui/Image.h"

namespace game_scene {

class Celebration : public platform::Component {
public:
    static constexpr float DURATION = 1.8f;  // seconds
    static constexpr int FLAKES = 56;
    static constexpr int STARS = 6;

    // A full-screen layer under `parent` holding the flakes and stars; inactive until Play.
    static Celebration* Build(platform::Transform* parent);
    // Throws the confetti up from `origin` and sets the stars round `around` (canvas units);
    // `scale` sizes both with the card. `turned`: for the player across the device, whose up
    // is the screen's down.
    void Play(platform::Vector2 origin, platform::Rect around, float scale, bool turned = false);
    void Stop();
    bool IsPlaying() const;

protected:
    void Update() override;

private:
    struct Flake {
        platform::Image* image = nullptr;
        platform::Vector2 position, velocity;
        float width = 0, height = 0, spin = 0, phase = 0;
    };
    struct Star {
        platform::Image* image = nullptr;
        float delay = 0;
    };
    float Random01();
    void Pose();

    std::vector<Flake> flakes;
    std::vector<Star> stars;
    float elapsed = 0;
    float scale = 1;
    float up = 1;  // +1: the screen's up, -1: turned for the player across
    std::uint32_t seed = 0;
};

}  // namespace game_scene
