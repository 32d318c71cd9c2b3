#include "host/cli/live_command.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <iostream>
#include <memory>

#include "host/cli/stop_signals.h"
#include "host/cli/watched_setup.h"
#include "host/common/host_error.h"
#include "host/live/jack_connection.h"
#include "host/live/live_client.h"
#include "host/live/live_report.h"
#include "host/plugin/plugin.h"

namespace kestrune {

namespace {

// How often the main thread looks for news to report (a stop signal wakes it at once). Each look
// costs a switch of threads, about 30 us on a small virtual machine: ten a second made an idle
// kestrune cost a tenth more CPU than a client that does nothing.
constexpr std::chrono::milliseconds kReportInterval{500};

// Plays until a stop signal; the client is deactivated and closed when this returns.
void play(Plugin& plugin, const LiveOptions& options, const StopSignals& signals) {
    LiveClient live(plugin, options.clientName, options.stereoIn);
    live.start();
    if (options.connect) {
        reportConnections(live.connectPhysicalPorts());
    }
    std::cout << statusLine(plugin, live) << std::endl;
    LiveReporter reporter(live.counters());
    while (signals.wait(kReportInterval) == 0) {
        reporter.report();
        if (live.counters().serverGone.load()) {
            throw HostError("the JACK server stopped");
        }
    }
    reporter.report();
    reporter.summarise();
}

}  // namespace

CLI::App* addLiveCommand(CLI::App& app, LiveOptions& options) {
    CLI::App* live = app.add_subcommand("live", "Play a plug-in in real time as a JACK client");
    addPluginArgument(*live, options.plugin.nameOrPath);
    live->add_option("--name", options.clientName, "JACK client name")->capture_default_str();
    live->add_flag("--stereo-in", options.stereoIn, "Two audio inputs (in_1, in_2)");
    live->add_flag("--connect", options.connect,
                   "Connect to the system's capture, playback and MIDI ports");
    addPluginSettingOptions(*live, options.plugin);
    addTimeoutOption(*live, options.plugin.timeoutSeconds);
    return live;
}

void runLive(const LiveOptions& options) {
    // Before anything starts a thread, so that every thread leaves the signals to this one.
    const StopSignals signals;
    PluginSetup setup = pluginSetupFor(options.plugin);
    checkClientName(options.clientName);
    setup.plugin = locatePlugin(setup.plugin).string();
    // A server (and the name free on it) before the plug-in is loaded: a missing server is told
    // at once, whatever the plug-in does while loading.
    { const JackConnection serverCheck(options.clientName); }
    const std::unique_ptr<Plugin> plugin =
        setUpWatched(setup, TimeLimit{options.plugin.timeoutSeconds}, signals);
    // The client goes first (deactivated, closed), then the plug-in (switched off, closed).
    play(*plugin, options, signals);
}

}  // namespace kestrune
