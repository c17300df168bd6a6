#include "analysis/WorkerPriority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace analysis {

namespace {
// Nice 10 weighs about a tenth of a normal thread: the analysis still moves on while frames
// run flat out (headless), and a frame that wakes from its vertical-sync wait preempts it.
constexpr int WORKER_NICE = 10;
}  // namespace

bool LowerCurrentThreadPriority() {
#if defined(__linux__)
    // On Linux the nice value belongs to the thread named by its id, not to the process.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), WORKER_NICE) == 0;
#else
    return false;
#endif
}

}  // namespace analysis
