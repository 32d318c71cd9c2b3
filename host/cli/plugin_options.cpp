/*
 * Adds the plug-in options shared by several subcommands to a CLI11 command, and turns the parsed
 * PluginOptions into a PluginSetup. Each subcommand passes its own fields, so the same options
 * fill a different struct for each command.
 */
#include "host/cli/plugin_options.h"

#include <CLI/CLI.hpp>

#include <limits>

#include "host/cli/option_checks.h"

namespace kestrune {

void addPluginArgument(CLI::App& command, std::string& nameOrPath) {
    command.add_option("PLUGIN", nameOrPath, "Plug-in path or name")->capture_default_str();
}

void addPluginSettingOptions(CLI::App& command, PluginOptions& options) {
    command
        .add_option("--set", options.settings,
                    "Set parameters: NAME=VALUE (a name or index; VALUE 0 to 1), several after one "
                    "--set: --set \"Dry Mix=1\" \"Loop Mix=0\"")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    command.add_option("--program", options.program, "Program number to select first")
        ->check(wholeNumberIn(0, std::numeric_limits<int32_t>::max()));
}

void addTimeoutOption(CLI::App& command, double& seconds) {
    command
        .add_option("--timeout", seconds,
                    "Seconds the plug-in may take to load and to answer each call before it is "
                    "stopped as hung; 0 waits forever")
        ->type_name("SECONDS")
        ->check(numberIn(0.0, std::numeric_limits<double>::infinity()))
        ->capture_default_str();
}

PluginSetup pluginSetupFor(const PluginOptions& options) {
    PluginSetup setup;
    setup.plugin = options.nameOrPath;
    setup.program = options.program;
    // The settings are parsed in the order they were given; the first malformed one throws, and
    // the rest are not read.
    for (const std::string& setting : options.settings) {
        setup.settings.push_back(parseParameterSetting(setting));
    }
    return setup;
}

}  // namespace kestrune
