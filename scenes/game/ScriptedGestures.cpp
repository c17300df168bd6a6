#include "scenes/game/ScriptedGestures.h"

#include <deque>
#include <functional>

#include "platform/input/Input.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/services/Application.h"

using platform::Input;
using platform::TouchPhase;
using platform::Vector2;

namespace game_scene {
namespace {

constexpr int PAN_FINGER = 0;
constexpr int PINCH_FINGER_A = 0, PINCH_FINGER_B = 1;
constexpr float PINCH_HALF_SPAN = 300;

std::deque<std::function<void()>>& Steps() {
    static std::deque<std::function<void()>> steps;
    return steps;
}

// Feeds the next step once per frame. Input of a frame is read after Input::BeginFrame, so
// the feeder runs in Update and is created before every other object of the game scene:
// its touches reach the board's Update of the same frame.
class GestureFeeder : public platform::Component {
protected:
    void Update() override {
        if (Steps().empty()) return;
        auto step = std::move(Steps().front());
        Steps().pop_front();
        step();
    }
};

platform::WeakRef<GestureFeeder>& Feeder() {
    static platform::WeakRef<GestureFeeder> feeder;
    return feeder;
}

void Run(std::deque<std::function<void()>> steps) {
    if (!Feeder().Get()) ScriptedGestures::CreateFeeder();
    for (auto& s : steps) Steps().push_back(std::move(s));
}

Vector2 ScreenCentre() {
    return {platform::Screen::Width() / 2.0f, platform::Screen::Height() / 2.0f};
}

}  // namespace

void ScriptedGestures::Tap(Vector2 point) {
    // The release shows in the frame after the press; the empty step keeps a following
    // gesture from replacing it in that frame.
    Run({[point] {
             Input::FeedTouch(PAN_FINGER, TouchPhase::Began, point);
             Input::FeedTouch(PAN_FINGER, TouchPhase::Ended, point);
         },
         [] {}});
}

void ScriptedGestures::Press(Vector2 point) {
    Run({[point] { Input::FeedTouch(PAN_FINGER, TouchPhase::Began, point); }});
}

void ScriptedGestures::Release(Vector2 point) {
    Run({[point] { Input::FeedTouch(PAN_FINGER, TouchPhase::Ended, point); }});
}

void ScriptedGestures::Pan(Vector2 delta) {
    Vector2 start = ScreenCentre();
    Run({[start] { Input::FeedTouch(PAN_FINGER, TouchPhase::Began, start); },
         [start, delta] { Input::FeedTouch(PAN_FINGER, TouchPhase::Moved, start + delta); },
         [start, delta] { Input::FeedTouch(PAN_FINGER, TouchPhase::Ended, start + delta); }});
}

void ScriptedGestures::Pinch(float delta) {
    Vector2 c = ScreenCentre();
    Vector2 a0 = c - Vector2(PINCH_HALF_SPAN, 0), b0 = c + Vector2(PINCH_HALF_SPAN, 0);
    Vector2 a1 = a0 - Vector2(delta, 0), b1 = b0 + Vector2(delta, 0);
    Run({[a0, b0] {
             Input::FeedTouch(PINCH_FINGER_A, TouchPhase::Began, a0);
             Input::FeedTouch(PINCH_FINGER_B, TouchPhase::Began, b0);
         },
         [a1, b1] {
             Input::FeedTouch(PINCH_FINGER_A, TouchPhase::Moved, a1);
             Input::FeedTouch(PINCH_FINGER_B, TouchPhase::Moved, b1);
         },
         [a1, b1] {
             Input::FeedTouch(PINCH_FINGER_A, TouchPhase::Ended, a1);
             Input::FeedTouch(PINCH_FINGER_B, TouchPhase::Ended, b1);
         }});
}

bool ScriptedGestures::Busy() {
    return !Steps().empty();
}

void ScriptedGestures::CreateFeeder() {
    platform::GameObject* go = platform::GameObject::Create("ScriptedGestures");
    Feeder() = platform::WeakRef<GestureFeeder>(go->AddComponent<GestureFeeder>());
}

void ScriptedGestures::Clear() {
    Steps().clear();
}

}  // namespace game_scene
