#pragma once
// A headless runtime with an empty scene, a canvas to build UI on, and input fed frame by
// frame straight into the UI router.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/app/Runtime.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace presentation_test {

using namespace platform;

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Start(int width, int height);
    GameObject* MakeCanvas(int sortingOrder = 0);
    // A child with a RectTransform placed by anchor/pivot/size/position.
    GameObject* MakeRect(const std::string& name, Transform* parent, Vector2 anchor, Vector2 pivot,
                         Vector2 size, Vector2 position);
    Button* MakeButton(const std::string& name, Transform* parent, Rect canvasRect);

    // One frame of input: BeginFrame, the given feeding, then the UI router.
    void Frame(const std::function<void()>& feed = {});
    void Tap(Vector2 screen, int fingerId = 0);

    GameObject* canvas = nullptr;
    std::string dataDir;  // settings and log of the run: never the player's own folder
};

}  // namespace presentation_test
