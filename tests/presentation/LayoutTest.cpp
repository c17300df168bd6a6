// Rectangle layout: anchors, pivots, offsets and scale → canvas and screen rectangles.
#include "UiFixture.h"

namespace presentation_test {
namespace {

struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, position;
    float scale;
    Rect expected;  // canvas units, inside a 400 × 300 panel centred on a 750 × 1334 canvas
};

// The panel spans x 175–575, y 517–817.
const LayoutCase LAYOUT_CASES[] = {
    {"lower left corner", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}, 1, {185, 537, 100, 50}},
    {"upper right corner", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -20}, 1, {465, 747, 100, 50}},
    {"centre pivot", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40}, {0, 0}, 1, {325, 647, 100, 40}},
    {"bottom centre", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {200, 100}, {0, 30}, 1, {275, 547, 200, 100}},
    {"stretched full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 1, {175, 517, 400, 300}},
    {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -60}, {-10, -10}, 1, {185, 537, 360, 240}},
    {"stretched across", {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {-20, 60}, {5, 0}, 1, {190, 637, 380, 60}},
    {"scaled about pivot",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {50, 50},
     {0, 0},
     2,
     {325, 617, 100, 100}},
    {"scaled about corner", {0, 0}, {0, 0}, {0, 0}, {50, 50}, {0, 0}, 0.5f, {175, 517, 25, 25}},
};

class LayoutTest : public UiFixture {};

void ExpectRect(const Rect& actual, const Rect& expected, const char* name) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << name;
    EXPECT_NEAR(actual.width, expected.width, 1e-3) << name;
    EXPECT_NEAR(actual.height, expected.height, 1e-3) << name;
}

TEST_F(LayoutTest, AnchorsOffsetsAndPivotsGiveTheExpectedRectangles) {
    GameObject* panel =
        MakeRect("Panel", canvas->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 300}, {0, 0});
    for (const LayoutCase& c : LAYOUT_CASES) {
        GameObject* go = GameObject::Create(c.name, panel->GetTransform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->sizeDelta = c.sizeDelta;
        rt->SetAnchoredPosition(c.position);
        go->GetTransform()->localScale = {c.scale, c.scale, 1};
        ExpectRect(rt->CanvasRect(), c.expected, c.name);
        if (c.scale == 1) {
            EXPECT_NEAR(rt->GetSize().x, c.expected.width, 1e-3) << c.name;
            EXPECT_NEAR(rt->GetSize().y, c.expected.height, 1e-3) << c.name;
        }
    }
}

TEST_F(LayoutTest, RotationTurnsTheSubtreeAboutThePivot) {
    // Upside down, as a result label shown to the player across the table.
    GameObject* panel =
        MakeRect("Panel", canvas->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0});
    panel->GetTransform()->localEulerAngles = {0, 0, 180};
    GameObject* corner = MakeRect("Corner", panel->GetTransform(), {0, 0}, {0, 0}, {20, 10}, {0, 0});
    ExpectRect(panel->GetComponent<RectTransform>()->CanvasRect(), {275, 617, 200, 100}, "panel");
    ExpectRect(corner->GetComponent<RectTransform>()->CanvasRect(), {455, 707, 20, 10}, "corner");
    EXPECT_NEAR(corner->GetComponent<RectTransform>()->GetSize().x, 20, 1e-4);
}

TEST_F(LayoutTest, OffsetsFollowTheirDefinitionsAndSettersKeepTheOtherCorner) {
    GameObject* go = MakeRect("Box", canvas->GetTransform(), {0, 0}, {0.25f, 0.75f}, {200, 100}, {50, 60});
    auto* rt = go->GetComponent<RectTransform>();
    EXPECT_EQ(rt->GetOffsetMin(), Vector2(0, -15));   // position - size * pivot
    EXPECT_EQ(rt->GetOffsetMax(), Vector2(200, 85));  // position + size * (1 - pivot)
    rt->SetOffsetMin({10, 40});                       // "raise the lower offset"
    EXPECT_EQ(rt->GetOffsetMin(), Vector2(10, 40));
    EXPECT_EQ(rt->GetOffsetMax(), Vector2(200, 85));
    EXPECT_EQ(rt->sizeDelta, Vector2(190, 45));
    rt->SetOffsetMax({300, 100});
    EXPECT_EQ(rt->GetOffsetMin(), Vector2(10, 40));
    EXPECT_EQ(rt->GetOffsetMax(), Vector2(300, 100));

    rt->Stretch(10, 20, 30, 40);
    ExpectRect(rt->CanvasRect(), {10, 20, 750 - 40, 1334 - 60}, "stretch");
    rt->SetSizeWithCurrentAnchors(false, 300);
    EXPECT_NEAR(rt->GetSize().x, 300, 1e-3);
    rt->SetSizeWithCurrentAnchors(true, 120);
    EXPECT_NEAR(rt->GetSize().y, 120, 1e-3);
}

TEST_F(LayoutTest, CanvasIsAlways750UnitsWideAndScalesToTheScreen) {
    Runtime::Shutdown();
    Start(1080, 1920);
    auto* c = canvas->GetComponent<Canvas>();
    EXPECT_NEAR(c->ScaleFactor(), 1.44f, 1e-5);
    EXPECT_NEAR(c->CanvasSize().x, 750, 1e-3);
    EXPECT_NEAR(c->CanvasSize().y, 1920 / 1.44f, 1e-2);
    // A 150-pixel banner is 104.17 layout units on this screen.
    EXPECT_NEAR(150 / c->ScaleFactor(), 104.17f, 0.01f);
    GameObject* go = MakeRect("Box", canvas->GetTransform(), {0, 0}, {0, 0}, {100, 50}, {10, 20});
    Rect screen = go->GetComponent<RectTransform>()->ScreenRect();
    ExpectRect(screen, {14.4f, 28.8f, 144, 72}, "screen");
}

}  // namespace
}  // namespace presentation_test
