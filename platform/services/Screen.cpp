#include "platform/app/Runtime.h"
#include "platform/services/Application.h"

namespace platform {

// Before a backend exists (static set-up, plain unit tests) the reference portrait size.
int Screen::Width() {
    Backend* backend = Runtime::GetBackend();
    return backend ? backend->ScreenWidth() : 750;
}

int Screen::Height() {
    Backend* backend = Runtime::GetBackend();
    return backend ? backend->ScreenHeight() : 1334;
}

}  // namespace platform
