#pragma once
// The rights-notice label: writes the notice, in the current language, into the Text on its
// object when it starts.
#include "platform/scene/Component.h"

class ZERVCopyrights : public platform::Component {
public:
    static constexpr const char* KEY = "copyright_notice";

protected:
    void Start() override;
};
