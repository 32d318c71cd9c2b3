// `kestrune list`: every plug-in on the search path (see plugin_search.h), each loaded in a child
// process of its own, so that one that crashes or hangs is listed as such and the listing goes on.
#pragma once

#include "host/plugin/call_watch.h"

namespace CLI {
class App;
}  // namespace CLI

namespace kestrune {

struct ListOptions {
    bool json = false;
    double timeoutSeconds = kDefaultTimeLimitSeconds;
};

CLI::App* addListCommand(CLI::App& app, ListOptions& options);
void runList(const ListOptions& options);

}  // namespace kestrune
