#include "platform/scene/Object.h"

namespace platform {

Object::~Object() {
    *alive = false;
}

void Object::MarkDestroyed() {
    destroyed = true;
}

}  // namespace platform
