#pragma once
// What every page that hosts runs does the same way.

#include "engine/run_host.h"
#include "engine/run_state.h"

namespace velmora::platform {

/// For a page's destructor: when `host` is the run's host, a run still going
/// on is cancelled and its worker joined, so that no worker outlives the
/// controls it talks to, and the run forgets the page.
void releaseRun(RunState& run, const RunHost& host);

}  // namespace velmora::platform
