#include "services/WebGLManager.h"

#include "online/GomokuOnline.h"
#include "platform/scene/GameObject.h"
#include "services/FBManager.h"

void WebGLManager::Awake() {
    GetGameObject()->SetActive(false);
    GomokuOnline::instance()->ReConnect();
}

void WebGLManager::LoginFB() {
    // The login may complete after this object is gone: hold it weakly.
    platform::WeakRef<WebGLManager> self(this);
    FBManager::instance()->Login([self](bool loggedIn) {
        WebGLManager* manager = self.Get();
        if (!manager) return;
        if (loggedIn) {
            GomokuOnline::instance()->ReConnect();
            manager->GetGameObject()->SetActive(false);
        } else {
            manager->LoginFB();
        }
    });
}
