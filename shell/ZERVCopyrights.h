#pragma once
// The rights-notice label: writes the notice into the Text on its object when it starts.
#include "platform/scene/Component.h"

class ZERVCopyrights : public platform::Component {
public:
    static constexpr const char* NOTICE = "\xC2\xA9 2026 Hollowmere Games. All rights reserved.";

protected:
    void Start() override;
};
