#pragma once
// Background work yields the core to the frame loop: the analysis searches for a fixed wall
// time per position, so a lower priority costs it some depth but never makes it slower.

namespace analysis {

// Lowers the calling thread's scheduling priority (its nice value on Linux); false when the
// system refused or has no per-thread priority.
bool LowerCurrentThreadPriority();

}  // namespace analysis
