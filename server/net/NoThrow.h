#pragma once

// Timer calls for Asio handlers. Asio's timers have no error_code overloads of
// expires_after and cancel; an exception escaping a handler would end the
// process, so these catch it, log it and report failure instead.
// Asio does not compile as C++20 unless <utility> comes first: keep this block apart.
#include <utility>

#include <boost/asio/steady_timer.hpp>

#include "server/log/Log.h"

namespace GomokuServer {

// Sets the timer to expire after `delay`; false (logged) when Asio reported an error.
template <class Duration>
bool ArmTimer(boost::asio::steady_timer& timer, Duration delay) noexcept {
    try {
        timer.expires_after(delay);
        return true;
    } catch (const std::exception& e) {
        LogError("timer_failed", {{"call", "expires_after"}, {"error", e.what()}});
        return false;
    }
}

inline void CancelTimer(boost::asio::steady_timer& timer) noexcept {
    try {
        timer.cancel();
    } catch (const std::exception& e) {
        LogError("timer_failed", {{"call", "cancel"}, {"error", e.what()}});
    }
}

}  // namespace GomokuServer
