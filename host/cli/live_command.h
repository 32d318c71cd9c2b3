// `kestrune live`: plays a plug-in in real time as a JACK client until SIGINT or SIGTERM.
#pragma once

#include <optional>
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
    bool quiet = false;
    std::optional<int> oscPort;
    std::string record;  // the take's file; empty: none
    std::optional<int> bits;
};

CLI::App* addLiveCommand(CLI::App& app, LiveOptions& options);

// Prints one line on stdout, then xruns and changes on stderr while it plays (and, on a terminal,
// a status line redrawn in place, and keys). Returns when stopped by SIGINT, SIGTERM or SIGHUP;
// a missing server, a taken name, a plug-in without outputs, the server going away or a take that
// lost frames are HostErrors.
void runLive(const LiveOptions& options);

}  // namespace kestrune
