#include "scenes/game/Celebration.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "scenes/ui/Widgets.h"

using platform::Color;
using platform::Vector2;

namespace game_scene {
namespace {

constexpr float GRAVITY = 1500;       // canvas units per second², at scale 1
constexpr float DRAG = 1.6f;          // share of the speed lost per second
constexpr float FADE_FROM = 1.25f;    // seconds: the flakes fade out after this
constexpr float STAR_SIZE = 40;       // canvas units at scale 1
constexpr float STAR_TWINKLE = 0.9f;  // seconds a star shows
constexpr float TAU = 6.2831853f;

// The kit's festive colours: amber, gold, terracotta, jade, water, cream, teal.
constexpr Color CONFETTI[] = {Color::FromBytes(240, 167, 58),  Color::FromBytes(255, 210, 122),
                              Color::FromBytes(217, 86, 59),   Color::FromBytes(79, 175, 126),
                              Color::FromBytes(110, 195, 232), Color::FromBytes(255, 249, 238),
                              Color::FromBytes(47, 122, 128)};

}  // namespace

Celebration* Celebration::Build(platform::Transform* parent) {
    platform::RectTransform* layer = ui::MakeRect(parent, "Celebration");
    layer->Stretch();
    auto* celebration = layer->AddComponent<Celebration>();
    for (int i = 0; i < FLAKES; ++i) {
        platform::RectTransform* rect = ui::MakeRect(layer->GetTransform(), "Flake" + std::to_string(i));
        rect->anchorMin = rect->anchorMax = {0, 0};
        auto* image = rect->AddComponent<platform::Image>();  // no picture: a plain fill
        image->raycastTarget = false;
        image->color = CONFETTI[i % std::size(CONFETTI)];
        Flake flake;
        flake.image = image;
        celebration->flakes.push_back(flake);
    }
    for (int i = 0; i < STARS; ++i) {
        platform::Image* star = ui::MakeImage(layer->GetTransform(), "Star" + std::to_string(i), "icon_star");
        platform::RectTransform* rect = star->GetComponent<platform::RectTransform>();
        rect->anchorMin = rect->anchorMax = {0, 0};
        Star entry;
        entry.image = star;
        celebration->stars.push_back(entry);
    }
    layer->GetGameObject()->SetActive(false);
    return celebration;
}

float Celebration::Random01() {
    // A fixed sequence: every celebration, and every screenshot of one, is the same.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
}

void Celebration::Play(Vector2 origin, platform::Rect around, float cardScale, bool turned) {
    scale = std::max(0.4f, cardScale);
    up = turned ? -1.0f : 1.0f;
    seed = 20261224u;
    elapsed = 0;
    for (Flake& f : flakes) {
        // Up and out in a fan, a little to either side of straight up.
        float angle = (90 + (Random01() * 2 - 1) * 62) * TAU / 360;
        float speed = (620 + Random01() * 760) * scale;
        f.position = {origin.x + (Random01() * 2 - 1) * around.width * 0.3f, origin.y};
        f.velocity = {std::cos(angle) * speed, std::sin(angle) * speed * up};
        f.width = (10 + Random01() * 8) * scale;
        f.height = (14 + Random01() * 10) * scale;
        f.spin = (2.5f + Random01() * 4) * (Random01() < 0.5f ? -1 : 1);
        f.phase = Random01() * TAU;
    }
    for (size_t i = 0; i < stars.size(); ++i) {
        Star& s = stars[i];
        s.delay = 0.15f + 0.12f * i;
        // Round the card's rim: alternately left and right, from the top down.
        float side = i % 2 == 0 ? -1.0f : 1.0f;
        float row = static_cast<float>(i / 2) / std::max<size_t>(1, (stars.size() - 1) / 2);
        float x = around.Center().x + side * (around.width / 2 + (Random01() * 10 - 18) * scale);
        float fromTop = row * 0.9f;  // from the card's top as its player sees it
        float y = around.y + around.height * (turned ? fromTop : 1 - fromTop) + (Random01() * 16 - 8) * scale;
        auto* rect = s.image->GetComponent<platform::RectTransform>();
        float size = STAR_SIZE * scale;
        rect->sizeDelta = {size, size};
        rect->SetAnchoredPosition({x, y});
    }
    GetGameObject()->SetActive(true);
    Pose();
}

void Celebration::Stop() {
    GetGameObject()->SetActive(false);
}

bool Celebration::IsPlaying() const {
    return GetGameObject()->ActiveSelf();
}

void Celebration::Pose() {
    float fade = std::clamp(1 - (elapsed - FADE_FROM) / (DURATION - FADE_FROM), 0.0f, 1.0f);
    for (Flake& f : flakes) {
        auto* rect = f.image->GetComponent<platform::RectTransform>();
        // A turning paper shows its edge now and then: its width swings.
        float turn = std::fabs(std::cos(f.phase + f.spin * elapsed));
        rect->sizeDelta = {std::max(2.0f * scale, f.width * turn), f.height};
        rect->SetAnchoredPosition(f.position);
        f.image->color.a = fade;
    }
    for (Star& s : stars) {
        float t = (elapsed - s.delay) / STAR_TWINKLE;
        float a = t <= 0 || t >= 1 ? 0 : std::sin(t * TAU / 2);
        s.image->color.a = a;
    }
}

void Celebration::Update() {
    float dt = platform::Time::deltaTime;
    elapsed += dt;
    if (elapsed >= DURATION) {
        Stop();
        return;
    }
    for (Flake& f : flakes) {
        f.velocity.y -= GRAVITY * scale * dt * up;
        float keep = std::max(0.0f, 1 - DRAG * dt);
        f.velocity = {f.velocity.x * keep, f.velocity.y * keep};
        // Paper drifts sideways as it falls.
        float sway = std::sin(f.phase + elapsed * 5) * 60 * scale;
        f.position = {f.position.x + (f.velocity.x + sway) * dt, f.position.y + f.velocity.y * dt};
    }
    Pose();
}

}  // namespace game_scene
