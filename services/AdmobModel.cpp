#include "services/AdmobModel.h"

#include "platform/services/Application.h"

namespace Pexa {

const AdmobAdUnit* AdmobModel::Current() const {
    switch (platform::Application::Platform()) {
        case platform::RuntimePlatform::Android:
            return &android;
        case platform::RuntimePlatform::IPhonePlayer:
            return &iOS;
        default:
            return nullptr;
    }
}

std::string AdmobModel::GetAppId() const {
    return Current() ? Current()->appId : std::string();
}
std::string AdmobModel::GetBannerId() const {
    return Current() ? Current()->bannerId : std::string();
}
std::string AdmobModel::GetInterstitialId() const {
    return Current() ? Current()->interstitalId : std::string();
}

}  // namespace Pexa
