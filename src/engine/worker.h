#pragma once
// Runs the algorithms of a run on a worker thread, times them and reports to
// the page of the run through its RunHost.

#include "engine/run_host.h"
#include "engine/run_state.h"

namespace velmora {

/// Stack of the worker thread; it bounds the recursion of the algorithms.
inline constexpr std::size_t kWorkerStackBytes = 1u << 20;

/// Called on the UI thread by a page after it has put the settings into
/// `run`: the start reset, then the worker thread (1 MiB stack) running
/// the benchmark loop or the animated run for `host`.
void startRun(RunState& run, RunHost& host);

/// Called on the UI thread while a run is going on: stops the worker at once
/// wherever it is, releases its scratch, stops the timer and performs the end
/// path. Nothing of the stopped worker happens afterwards.
void cancelRun(RunState& run);

/// Waits for a worker that has finished by itself; called before a new run
/// and when the program ends (no effect while none exists).
void joinFinishedWorker(RunState& run);

}  // namespace velmora
