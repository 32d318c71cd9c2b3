// The options that choose a plug-in and prepare it (PLUGIN, --set NAME=VALUE, --program N), the
// same for every subcommand that takes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/plugin/call_watch.h"
#include "host/plugin/plugin_setup.h"

namespace CLI {
class App;
}  // namespace CLI

namespace kestrune {

struct PluginOptions {
    std::string nameOrPath = kDefaultPluginName;
    std::vector<std::string> settings;  // NAME=VALUE
    std::optional<int32_t> program;
    double timeoutSeconds = kDefaultTimeLimitSeconds;
};

void addPluginArgument(CLI::App& command, std::string& nameOrPath);
void addPluginSettingOptions(CLI::App& command, PluginOptions& options);
// --timeout SECONDS: how long loading and each call into the plug-in may take.
void addTimeoutOption(CLI::App& command, double& seconds);

// The set-up the options ask for; a malformed --set is a HostError.
PluginSetup pluginSetupFor(const PluginOptions& options);

}  // namespace kestrune
