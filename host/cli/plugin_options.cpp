#include "host/cli/plugin_options.h"

#include <CLI/CLI.hpp>

namespace kestrune {

void addPluginArgument(CLI::App& command, std::string& nameOrPath) {
    command.add_option("PLUGIN", nameOrPath, "Plug-in path or name")->capture_default_str();
}

void addPluginSettingOptions(CLI::App& command, PluginOptions& options) {
    command.add_option("--set", options.settings, "Set a parameter: NAME=VALUE (VALUE 0..1)")
        ->allow_extra_args(false);
    command.add_option("--program", options.program, "Program number to select first")
        ->check(CLI::NonNegativeNumber);
}

PluginSetup pluginSetupFor(const PluginOptions& options) {
    PluginSetup setup;
    setup.plugin = options.nameOrPath;
    setup.program = options.program;
    for (const std::string& setting : options.settings) {
        setup.settings.push_back(parseParameterSetting(setting));
    }
    return setup;
}

}  // namespace kestrune
