#pragma once
// The prompt that asks the player to rate the app. Opened by activating its object after
// setting `callback`; "neverRating" = 1 keeps it from being opened again.
#include <functional>

#include "platform/scene/Component.h"

class RateDialog : public platform::Component {
public:
    static constexpr const char* NEVER_RATING_KEY = "neverRating";

    std::function<void()> callback;  // may be empty

    void OnYes();
    void OnNo();
    void OnNever();

private:
    void Close(bool never);
};
