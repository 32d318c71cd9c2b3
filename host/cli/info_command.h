// `kestrune info`: loads a plug-in, asks it what a host asks, and prints the answers.
#pragma once

#include <string>

#include "host/plugin/call_watch.h"
#include "host/plugin/plugin_search.h"

namespace CLI {
class App;
}  // namespace CLI

namespace kestrune {

struct InfoOptions {
    std::string plugin = kDefaultPluginName;
    bool json = false;
    double timeoutSeconds = kDefaultTimeLimitSeconds;
};

CLI::App* addInfoCommand(CLI::App& app, InfoOptions& options);

// Loads the plug-in in a child process and prints the report on stdout; whatever the plug-in
// itself prints meanwhile goes to stderr.
void runInfo(const InfoOptions& options);

}  // namespace kestrune
