#pragma once
// Orthographic camera: shows 2 × orthographicSize world units vertically, centred on its
// object's world position. Screen points are pixels with the origin at the lower left.
#include "platform/scene/Component.h"

namespace platform {

class Camera : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor = Color::FromBytes(40, 30, 25);
    int depth = 0;  // cameras draw in increasing depth

    Vector3 ScreenToWorldPoint(Vector3 screen) const;  // z of the result = camera z + screen.z
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The first enabled camera tagged main (the first one created unless changed).
    static Camera* Main();
    void MakeMain();
};

}  // namespace platform
