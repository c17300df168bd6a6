#include "platform/input/Input.h"

#include <algorithm>
#include <map>
#include <set>

namespace platform {

namespace {

struct InputState {
    std::vector<Touch> touches;
    struct PendingEnd {
        Vector2 position;
        TouchPhase phase;
    };
    std::map<int, PendingEnd> pendingEnds;  // touches that ended in the frame they began
    Vector2 mousePosition;
    bool mouseDown = false;
    bool mouseSeen = false;
    std::set<int> keysDown;
    Vector2 wheel;
};

InputState& State() {
    static InputState state;
    return state;
}

Touch* FindTouch(int fingerId) {
    for (Touch& t : State().touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

bool IsOver(TouchPhase p) {
    return p == TouchPhase::Ended || p == TouchPhase::Canceled;
}

}  // namespace

int Input::TouchCount() {
    return static_cast<int>(State().touches.size());
}
Touch Input::GetTouch(int index) {
    return State().touches.at(index);
}
const std::vector<Touch>& Input::Touches() {
    return State().touches;
}
Vector2 Input::MousePosition() {
    return State().mousePosition;
}
bool Input::GetMouseButton(int button) {
    return button == 0 && State().mouseDown;
}
bool Input::GetKeyDown(int sdlKeycode) {
    return State().keysDown.count(sdlKeycode) > 0;
}
Vector2 Input::MouseScrollDelta() {
    return State().wheel;
}
bool Input::HasMouse() {
    return State().mouseSeen;
}

void Input::BeginFrame() {
    InputState& s = State();
    std::erase_if(s.touches, [](const Touch& t) { return IsOver(t.phase); });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // A press and release within one frame still shows Began first, then Ended here.
    for (auto& [id, end] : s.pendingEnds)
        if (Touch* t = FindTouch(id)) {
            t->deltaPosition = end.position - t->position;
            t->position = end.position;
            t->phase = end.phase;
        }
    s.pendingEnds.clear();
    s.keysDown.clear();
    s.wheel = {};
}

void Input::FeedTouch(int fingerId, TouchPhase phase, Vector2 position) {
    InputState& s = State();
    if (fingerId == 0) s.mousePosition = position;
    Touch* t = FindTouch(fingerId);
    if (phase == TouchPhase::Began) {
        if (t) {
            *t = Touch{fingerId, position, {}, TouchPhase::Began};
        } else {
            s.touches.push_back(Touch{fingerId, position, {}, TouchPhase::Began});
        }
        s.pendingEnds.erase(fingerId);
        return;
    }
    if (!t || IsOver(t->phase)) return;  // no such touch in progress
    if (IsOver(phase) && t->phase == TouchPhase::Began) {
        s.pendingEnds[fingerId] = {position, phase};
        return;
    }
    t->deltaPosition = t->deltaPosition + (position - t->position);
    t->position = position;
    if (IsOver(phase))
        t->phase = phase;
    else if (t->phase != TouchPhase::Began && (t->deltaPosition.x != 0 || t->deltaPosition.y != 0))
        t->phase = TouchPhase::Moved;
}

void Input::FeedMouse(Vector2 position, bool leftDown) {
    InputState& s = State();
    Touch* t = FindTouch(0);
    bool touching = t && !IsOver(t->phase) && !s.pendingEnds.count(0);
    if (leftDown && !touching)
        FeedTouch(0, TouchPhase::Began, position);
    else if (leftDown && !(position == t->position))
        FeedTouch(0, TouchPhase::Moved, position);
    else if (!leftDown && touching)
        FeedTouch(0, TouchPhase::Ended, position);
    s.mousePosition = position;
    s.mouseDown = leftDown;
    s.mouseSeen = true;
}

void Input::FeedKeyDown(int sdlKeycode) {
    State().keysDown.insert(sdlKeycode);
}

void Input::FeedWheel(Vector2 delta) {
    State().wheel = State().wheel + delta;
}

void Input::Reset() {
    State() = InputState{};
}

}  // namespace platform
