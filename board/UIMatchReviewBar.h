#pragma once
// The bar that slides up after an offline result (or as an opened match starts): the analysis
// review of the match (ReviewController), its replay, and the next game.
#include "platform/audio/Audio.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/IBannerShow.h"

class ReviewController;

class UIMatchReviewBar : public platform::Component, public IBannerShow {
public:
    static constexpr float SHOWN_OFFSET = 144;  // above the bottom bar
    static constexpr float SLIDE_RATE = 8;
    static constexpr float HIDE_DELAY = 0.5f;

    platform::Text* reviewText = nullptr;
    platform::RectTransform* rect = nullptr;
    platform::AudioSource* dialogAppear = nullptr;
    bool willShow = false;
    platform::RectTransform* bottomBar = nullptr;
    float top = 45;
    float bottom = -45;
    bool bannerAffected = false;
    ReviewController* review = nullptr;

    void Show();
    void Hide();
    void OnPreviewMatch();
    void OnNextMatch();
    void OnBannerShow() override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    platform::Task _DeactivateLater();
    bool registered = false;
};
