#include "platform/page_support.h"

#include <atomic>

#include "engine/worker.h"

namespace velmora::platform {

void releaseRun(RunState& run, const RunHost& host)
{
    if (run.host != &host) {
        return;
    }
    if (run.running.load(std::memory_order_relaxed)) {
        cancelRun(run);
    }
    joinFinishedWorker(run);
    run.host = nullptr;
}

}  // namespace velmora::platform
