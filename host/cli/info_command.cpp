/*
 * Registers the info subcommand and runs it. The plug-in is located, then loaded and queried in a
 * child process under the time limit, and runCommand inside the child turns errors into the
 * child's status.
 */
#include "host/cli/info_command.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "host/cli/exit_status.h"
#include "host/cli/info_report.h"
#include "host/cli/plugin_options.h"
#include "host/cli/stdout_guard.h"
#include "host/common/stop_signals.h"
#include "host/plugin/plugin_child.h"
#include "host/plugin/plugin_info.h"
#include "host/plugin/plugin_setup.h"

namespace kestrune {

CLI::App* addInfoCommand(CLI::App& app, InfoOptions& options) {
    CLI::App* info = app.add_subcommand("info", "Show what a host sees of a plug-in");
    addPluginArgument(*info, options.plugin);
    info->add_flag("--json", options.json, "Print JSON");
    addTimeoutOption(*info, options.timeoutSeconds);
    return info;
}

void runInfo(const InfoOptions& options) {
    const StopSignalHandlers stopSignals;
    const std::filesystem::path plugin = locatePlugin(options.plugin);
    runPluginChild(
        plugin,
        [&](ChildReport& report) {
            return runCommand(
                [&] {
                    PluginInfo info;
                    {
                        const StdoutGuard quietPlugin;
                        // Each phase is reported before its step starts.
                        report.phase(PluginPhase::loading);
                        auto loaded = std::make_unique<Plugin>(plugin);
                        report.phase(PluginPhase::querying);
                        info = describePlugin(*loaded);
                        report.phase(PluginPhase::closing);
                    }
                    std::cout << (options.json ? jsonReport(info) : textReport(info)) << std::flush;
                },
                std::cerr);
        },
        TimeLimit{options.timeoutSeconds});
}

}  // namespace kestrune
