#include "host/cli/info_command.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "host/cli/info_report.h"
#include "host/cli/plugin_options.h"
#include "host/cli/stdout_guard.h"
#include "host/plugin/plugin_info.h"
#include "host/plugin/plugin_setup.h"

namespace kestrune {

CLI::App* addInfoCommand(CLI::App& app, InfoOptions& options) {
    CLI::App* info = app.add_subcommand("info", "Show what a host sees of a plug-in");
    addPluginArgument(*info, options.plugin);
    info->add_flag("--json", options.json, "Print JSON");
    return info;
}

void runInfo(const InfoOptions& options) {
    PluginInfo info;
    {
        const StdoutGuard quietPlugin;
        info = describePlugin(*loadPlugin(options.plugin));
    }
    std::cout << (options.json ? jsonReport(info) : textReport(info)) << std::flush;
}

}  // namespace kestrune
