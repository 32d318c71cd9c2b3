/*
 * Declares the options of the `live` subcommand and runs it. The run reads the plug-in options,
 * checks the client name, turns a plug-in name into its file and checks any --record file against
 * that file. It then makes sure a JACK server is reachable, loads the plug-in under the --timeout
 * limit and hands it to playLive. The help footer is built from kLoopCommands, so the keys it
 * lists follow that table.
 */
#include "host/cli/live_command.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "host/cli/live_session.h"
#include "host/cli/watched_setup.h"
#include "host/common/host_error.h"
#include "host/common/stop_signals.h"
#include "host/live/jack_connection.h"
#include "host/live/live_client.h"
#include "host/plugin/plugin.h"
#include "loop/command_table.h"

namespace kestrune {

namespace {

// Lists each loop command as "key name," in the table's order, then adds fixed text for the
// parameter keys and the OSC addresses.
std::string keysFooter() {
    std::string text = "Keys (on a terminal):";
    for (const LoopCommand& command : kLoopCommands) {
        text.append(" ").append(1, command.key).append(" ").append(command.name).append(",");
    }
    text.append(" 1/2 3/4 5/6 the first three parameters down/up, ? the keys.\n");
    text.append(
        "OSC (--osc PORT): /kestrune/<command> for each command above, /kestrune/sustain V, "
        "/kestrune/loop-length N, /kestrune/set NAME VALUE, /kestrune/status.");
    return text;
}

}  // namespace

CLI::App* addLiveCommand(CLI::App& app, LiveOptions& options) {
    CLI::App* live = app.add_subcommand("live", "Play a plug-in in real time as a JACK client");
    addPluginArgument(*live, options.plugin.nameOrPath);
    live->add_option("--name", options.clientName, "JACK client name")->capture_default_str();
    live->add_flag("--stereo-in", options.stereoIn, "Two audio inputs (in_1, in_2)");
    live->add_flag("--connect", options.connect,
                   "Connect to the system's capture, playback and MIDI ports");
    live->add_flag("-q,--quiet", options.quiet, "No status line");
    live->add_option("--osc", options.oscPort, "Take OSC commands on this UDP port")
        ->check(CLI::Range(0, 65535));
    live->add_option("--record", options.record,
                     "Record what the plug-in plays into this audio file (.wav, .aif, .flac, .ogg, "
                     ".opus), as render writes it");
    live->add_option("--bits", options.bits,
                     "--record: 16 or 24-bit integer samples (dithered to 16), or 32-bit float")
        ->check(CLI::IsMember({16, 24, 32}));
    addPluginSettingOptions(*live, options.plugin);
    addTimeoutOption(*live, options.plugin.timeoutSeconds);
    live->footer(keysFooter());
    return live;
}

void runLive(const LiveOptions& options) {
    // Before anything starts a thread, so that every thread leaves the signals to this one.
    const StopSignals signals;
    PluginSetup setup = pluginSetupFor(options.plugin);
    checkClientName(options.clientName);
    // The name becomes the plug-in's real path before takeFileFor runs, so the check that the take
    // does not overwrite the plug-in compares actual files.
    setup.plugin = locatePlugin(setup.plugin).string();
    std::optional<TakeFile> take;
    if (!options.record.empty()) {
        // Any fault in the --record file (a FIFO with no reader, an unknown format) is a HostError
        // here, before the server is contacted or the plug-in is loaded.
        take = takeFileFor(options.record, options.bits, setup.plugin);
    }
    // A server (and the name free on it) before the plug-in is loaded: a missing server is told
    // at once, whatever the plug-in does while loading.
    { const JackConnection serverCheck(options.clientName); }
    // The time limit is the --timeout value, which its validator keeps at 0 or more.
    const std::unique_ptr<Plugin> plugin =
        setUpWatched(setup, TimeLimit{options.plugin.timeoutSeconds}, signals);
    // The client goes first (deactivated, closed), then the plug-in (switched off, closed).
    playLive(*plugin, options, take, signals);
}

}  // namespace kestrune
