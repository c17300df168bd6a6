// Touch phases, routing presses to the top-most control, the pointer-over-UI test, and the
// world side of pointing: camera conversions and the collider point test.
#include "UiFixture.h"

#include "platform/input/PinchEmulator.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

namespace presentation_test {
namespace {

class PointerTest : public UiFixture {};

TEST_F(PointerTest, TouchPhasesAndDeltasAcrossFrames) {
    Frame([] { Input::FeedTouch(0, TouchPhase::Began, {10, 10}); });
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Frame([] {
        Input::FeedTouch(0, TouchPhase::Moved, {15, 10});
        Input::FeedTouch(0, TouchPhase::Moved, {20, 14});
    });
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 4));  // summed over the frame
    Frame([] { Input::FeedTouch(0, TouchPhase::Ended, {20, 14}); });
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(PointerTest, PressAndReleaseInOneFrameStillShowBothPhases) {
    Frame([] {
        Input::FeedMouse({5, 5}, true);
        Input::FeedMouse({5, 5}, false);
    });
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);  // the mouse is touch 0
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(PointerTest, CtrlWheelPinchIsTwoTouchesMovingApartThenEnding) {
    PinchEmulator pinch;
    Frame([&] {
        pinch.Step();
        pinch.OnWheel({300, 300}, 2);
    });
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    float start = Vector2::Distance(Input::GetTouch(0).position, Input::GetTouch(1).position);
    EXPECT_NEAR(start, PinchEmulator::START_DISTANCE, 1e-3);
    Frame([&] { pinch.Step(); });  // the Began frame passes untouched
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    Frame([&] { pinch.Step(); });
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    float spread = Vector2::Distance(Input::GetTouch(0).position, Input::GetTouch(1).position);
    EXPECT_NEAR(spread, start * PinchEmulator::STEP * PinchEmulator::STEP, 1e-2);
    EXPECT_NEAR(Input::GetTouch(0).deltaPosition.x, -(spread - start) / 2, 1e-2);
    for (int i = 0; i < PinchEmulator::END_AFTER_IDLE_FRAMES; ++i) Frame([&] { pinch.Step(); });
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(pinch.Active());
    Frame([&] { pinch.Step(); });
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(PointerTest, TheTopMostControlGetsTheClick) {
    // Later siblings draw on top; a higher canvas order is on top of everything below it.
    int clicks[3] = {0, 0, 0};
    Button* under = MakeButton("Under", canvas->GetTransform(), {100, 100, 200, 200});
    Button* over = MakeButton("Over", canvas->GetTransform(), {150, 150, 200, 200});
    under->onClick.AddListener([&] { ++clicks[0]; });
    over->onClick.AddListener([&] { ++clicks[1]; });
    Tap({120, 120});  // only under
    Tap({200, 200});  // both: over wins
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(clicks[1], 1);

    GameObject* popup = MakeCanvas(5);
    Button* top = MakeButton("Top", popup->GetTransform(), {0, 0, 300, 300});
    top->onClick.AddListener([&] { ++clicks[2]; });
    Tap({200, 200});
    EXPECT_EQ(clicks[2], 1);
    EXPECT_EQ(clicks[1], 1);
}

// A mask clips its subtree's touches to another rectangle: a control sliding out from behind
// an edge takes no touch beyond that edge, and takes the whole once it is inside.
TEST_F(PointerTest, AMaskedControlTakesTouchesOnlyInsideTheMaskArea) {
    int clicks = 0;
    Button* button = MakeButton("Sliding", canvas->GetTransform(), {100, 100, 200, 200});
    button->onClick.AddListener([&] { ++clicks; });
    GameObject* edge = MakeRect("Edge", canvas->GetTransform(), {0, 0}, {0, 0}, {750, 1000}, {0, 200});
    button->GetGameObject()->AddComponent<RectMask>()->area = edge->GetComponent<RectTransform>();
    Tap({150, 150});  // below the edge
    EXPECT_EQ(clicks, 0);
    Tap({150, 250});
    EXPECT_EQ(clicks, 1);
    edge->GetComponent<RectTransform>()->SetAnchoredPosition({0, 0});
    Tap({150, 150});
    EXPECT_EQ(clicks, 2);
}

TEST_F(PointerTest, LabelsLetTouchesThroughAndDisabledControlsSwallowThem) {
    int clicks = 0;
    Button* button = MakeButton("Button", canvas->GetTransform(), {100, 100, 200, 100});
    button->onClick.AddListener([&] { ++clicks; });
    GameObject* label = MakeRect("Label", button->GetTransform(), {0, 0}, {0, 0}, {200, 100}, {0, 0});
    label->AddComponent<Text>()->SetText("Play");  // not a raycast target
    Tap({150, 150});
    EXPECT_EQ(clicks, 1);

    Button* cover = MakeButton("Cover", canvas->GetTransform(), {100, 100, 200, 100});
    cover->SetInteractable(false);
    Tap({150, 150});
    EXPECT_EQ(clicks, 1);  // the disabled control on top takes the touch and does nothing
}

TEST_F(PointerTest, ReleasingOutsideOrDraggingAScrollViewIsNoClick) {
    int clicks = 0;
    Button* b = MakeButton("B", canvas->GetTransform(), {100, 100, 100, 100});
    b->onClick.AddListener([&] { ++clicks; });
    Frame([] { Input::FeedTouch(0, TouchPhase::Began, {150, 150}); });
    EXPECT_TRUE(b->IsPressed());
    Frame([] { Input::FeedTouch(0, TouchPhase::Ended, {400, 400}); });
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b->IsPressed());

    // A button inside a scroll view: a drag scrolls instead of clicking.
    GameObject* view = MakeRect("View", canvas->GetTransform(), {0, 0}, {0, 0}, {300, 300}, {300, 300});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = MakeRect("Content", view->GetTransform(), {0, 1}, {0, 1}, {300, 900}, {0, 0});
    scroll->content = content->GetComponent<RectTransform>();
    Button* inner = MakeButton("Inner", content->GetTransform(), {0, 700, 300, 200});
    inner->onClick.AddListener([&] { ++clicks; });
    Frame([] { Input::FeedTouch(0, TouchPhase::Began, {400, 500}); });
    Frame([] { Input::FeedTouch(0, TouchPhase::Moved, {400, 560}); });
    Frame([] { Input::FeedTouch(0, TouchPhase::Ended, {400, 560}); });
    EXPECT_EQ(clicks, 0);
    EXPECT_NEAR(content->GetComponent<RectTransform>()->GetAnchoredPosition().y, 60, 1e-3);
    EXPECT_NEAR(scroll->GetVerticalNormalizedPosition(), 1 - 60.0f / 600, 1e-4);
    scroll->ScrollBy({0, 10000});  // clamped: the bottom of the content reaches the view's bottom
    EXPECT_NEAR(scroll->GetVerticalNormalizedPosition(), 0, 1e-4);
    scroll->SetVerticalNormalizedPosition(1);
    EXPECT_NEAR(content->GetComponent<RectTransform>()->GetAnchoredPosition().y, 0, 1e-3);
}

TEST_F(PointerTest, ADraggedScrollViewGlidesOnAndStopsAtItsEdge) {
    GameObject* view = MakeRect("View", canvas->GetTransform(), {0, 0}, {0, 0}, {300, 300}, {300, 300});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = MakeRect("Content", view->GetTransform(), {0, 1}, {0, 1}, {300, 900}, {0, 0});
    scroll->content = content->GetComponent<RectTransform>();
    auto contentY = [&] { return content->GetComponent<RectTransform>()->GetAnchoredPosition().y; };
    Runtime::RunFrame();  // a frame's time for the drag speed
    Frame([] { Input::FeedTouch(0, TouchPhase::Began, {400, 400}); });
    Frame([] { Input::FeedTouch(0, TouchPhase::Moved, {400, 430}); });
    Frame([] { Input::FeedTouch(0, TouchPhase::Moved, {400, 460}); });
    Frame([] { Input::FeedTouch(0, TouchPhase::Ended, {400, 460}); });
    EXPECT_NEAR(contentY(), 60, 1e-3);
    EXPECT_GT(scroll->Velocity().y, 0);
    Runtime::RunFrames(5);
    EXPECT_GT(contentY(), 60);
    Runtime::RunFrames(600);
    EXPECT_EQ(scroll->Velocity(), Vector2(0, 0));
    EXPECT_LE(contentY(), 600 + 1e-3);  // never past the end of the content
    scroll->inertia = false;
    float before = contentY();
    Frame([] { Input::FeedTouch(0, TouchPhase::Began, {400, 500}); });
    Frame([] { Input::FeedTouch(0, TouchPhase::Moved, {400, 420}); });
    Frame([] { Input::FeedTouch(0, TouchPhase::Ended, {400, 420}); });
    Runtime::RunFrames(5);
    EXPECT_NEAR(contentY(), before - 80, 1e-3);
}

TEST_F(PointerTest, PointerOverUiPerTouchIgnoresBackgroundsAndLabels) {
    MakeButton("Button", canvas->GetTransform(), {0, 0, 100, 100});
    GameObject* backdrop = MakeCanvas(-1);
    backdrop->AddComponent<Image>();  // full-screen background behind the world
    GameObject* label = MakeRect("Label", canvas->GetTransform(), {0, 0}, {0, 0}, {100, 100}, {300, 300});
    label->AddComponent<Text>()->SetText("score");
    Frame([] {
        Input::FeedTouch(0, TouchPhase::Began, {50, 50});
        Input::FeedTouch(1, TouchPhase::Began, {500, 500});
        Input::FeedTouch(2, TouchPhase::Began, {350, 350});
    });
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject(0));
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(1));
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(2));
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject(7));  // no such touch
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());    // the pointer follows touch 0
}

TEST_F(PointerTest, CameraConvertsBothWaysAndCollidersAnswerTheTopMost) {
    GameObject* camObject = GameObject::Create("Main Camera");
    auto* camera = camObject->AddComponent<Camera>();
    camera->orthographicSize = 6.67f;
    camObject->GetTransform()->localPosition = {1, 2, -10};
    EXPECT_EQ(Camera::Main(), camera);
    Vector3 screen = camera->WorldToScreenPoint({1, 2, 0});
    EXPECT_NEAR(screen.x, 375, 1e-3);
    EXPECT_NEAR(screen.y, 667, 1e-3);
    EXPECT_NEAR(screen.z, 10, 1e-5);
    Vector3 world = camera->ScreenToWorldPoint({0, 1334, 10});
    EXPECT_NEAR(world.x, 1 - 375 / 100.0f, 1e-3);  // 1334 px show 13.34 units
    EXPECT_NEAR(world.y, 2 + 6.67f, 1e-3);
    EXPECT_NEAR(world.z, 0, 1e-5);

    GameObject* board = GameObject::Create("Board");
    board->AddComponent<BoxCollider2D>()->size = {8, 8};
    GameObject* stone = GameObject::Create("Stone");
    stone->GetTransform()->localPosition = {0.5f, 0.5f, 0};
    stone->AddComponent<CircleCollider2D>()->radius = 0.25f;
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0.6f}), stone->GetComponent<CircleCollider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint({-3, -3}), board->GetComponent<BoxCollider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint({5, 5}), nullptr);
    RaycastHit2D hit = Physics2D::Raycast({-3, 3}, {0, 0});
    EXPECT_EQ(hit.collider, board->GetComponent<BoxCollider2D>());
    EXPECT_EQ(hit.point, Vector2(-3, 3));
    board->GetTransform()->localScale = {0.5f, 0.5f, 1};  // colliders follow the object's scale
    EXPECT_FALSE(Physics2D::Raycast({-3, 3}, {0, 0}));
    stone->GetComponent<CircleCollider2D>()->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0.6f}), board->GetComponent<BoxCollider2D>());
}

}  // namespace
}  // namespace presentation_test
