#pragma once
// Runtime-only controls of the application state.
namespace platform::app_detail {

// Forgets a Quit request, so that an in-process test can start the loop again.
void ResetQuitRequest();

}  // namespace platform::app_detail
