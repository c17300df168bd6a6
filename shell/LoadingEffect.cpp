#include "shell/LoadingEffect.h"

void LoadingEffect::OnEnable() {
    ind = 0;
    StartCoroutine(_Animate());
}

void LoadingEffect::OnDisable() {
    StopAllCoroutines();
}

void LoadingEffect::StopEffect() {
    StopAllCoroutines();
}

platform::Task LoadingEffect::_Animate() {
    while (true) {
        co_await platform::WaitForSeconds(STEP_SECONDS);
        if (text) text->SetText(state[ind]);
        ind = (ind + 1) % static_cast<int>(state.size());
    }
}
