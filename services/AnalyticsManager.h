#pragma once
// Names screens and events for analytics; the hooks stay empty in these builds.
#include <string>

#include "platform/scene/MonoSingleton.h"

class AnalyticsManager : public platform::MonoSingleton<AnalyticsManager> {
public:
    void LogScreen(const std::string& screenName) {}
    void LogEvent(const std::string& category, const std::string& action, const std::string& label,
                  long value) {}
};
