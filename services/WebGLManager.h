#pragma once
// Starts the online connection in place of a social login step (the web build's entry
// screen). Not placed in any scene of the desktop build; when present and active it opens a
// connection as it wakes, beside the online facade's own first one.
#include "platform/scene/Component.h"

class WebGLManager : public platform::Component {
public:
    // Asks for a social login; on success reconnects and hides this object, on failure asks
    // again. The login is inert in these builds, so the completion never runs.
    void LoginFB();

protected:
    void Awake() override;
};
