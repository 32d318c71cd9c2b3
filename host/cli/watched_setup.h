// Sets a plug-in up in this process (for `live`, which plays it in real time) while a watchdog
// thread keeps the program answerable: a stop signal ends it at once with a line that says so,
// and a call into the plug-in that runs past the time limit ends it with status 2 and the call
// it did not answer. Both end the process from the watchdog, since the thread that is stuck in
// the plug-in cannot be brought back; nothing has been started yet that needs closing.
#pragma once

#include <memory>

#include "host/common/stop_signals.h"
#include "host/plugin/call_watch.h"
#include "host/plugin/plugin_setup.h"

namespace kestrune {

// `setup.plugin` is a path already looked up. `signals` must block the stop signals in every
// thread (made before any thread).
std::unique_ptr<Plugin> setUpWatched(const PluginSetup& setup, TimeLimit limit,
                                     const StopSignals& signals);

}  // namespace kestrune
