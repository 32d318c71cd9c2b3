// `kestrune live`: plays a plug-in in real time as a JACK client until SIGINT or SIGTERM.
#pragma once

#include <string>

#include "host/cli/plugin_options.h"

namespace CLI {
class App;
}  // namespace CLI

namespace kestrune {

struct LiveOptions {
    PluginOptions plugin;
    std::string clientName = "kestrune";
    bool stereoIn = false;
    bool connect = false;
};

CLI::App* addLiveCommand(CLI::App& app, LiveOptions& options);

// Prints one status line on stdout, then xruns and changes on stderr while it plays. Returns
// when stopped by a signal; a missing server, a taken name, a plug-in without outputs or the
// server going away are HostErrors.
void runLive(const LiveOptions& options);

}  // namespace kestrune
