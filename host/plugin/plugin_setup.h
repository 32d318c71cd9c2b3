// How a command gets its plug-in ready: the name looked up along the search folders and the
// library loaded; for the commands that play it, its outputs checked, the program selected and the
// parameters set, in that order. Every failure is a HostError that names the plug-in.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/plugin/parameter_settings.h"
#include "host/plugin/plugin.h"
#include "host/plugin/plugin_search.h"

namespace kestrune {

struct PluginSetup {
    std::string plugin = kDefaultPluginName;  // a path, or a name to look up
    std::optional<int32_t> program;
    std::vector<ParameterSetting> settings;
};

// Looks up a path or name (see plugin_search.h) beside this program and elsewhere.
std::filesystem::path locatePlugin(const std::string& pathOrName);
// Looks it up and loads it.
std::unique_ptr<Plugin> loadPlugin(const std::string& pathOrName);

// Loads the plug-in, refuses one without audio outputs, selects the program and applies the
// settings: a plug-in ready to be configured and started.
std::unique_ptr<Plugin> setUpPlugin(const PluginSetup& setup);

}  // namespace kestrune
