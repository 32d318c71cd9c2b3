/*
 * Turns a command's path or name into a ready plug-in. The path is found among the folders beside
 * this program and elsewhere, and the library is loaded; setUpPlugin then checks its outputs
 * before it selects the program and applies the settings.
 */
#include "host/plugin/plugin_setup.h"

#include "host/common/host_error.h"

namespace kestrune {

std::filesystem::path locatePlugin(const std::string& pathOrName) {
    return findPlugin(pathOrName, pluginSearchFolders(executableFolder()));
}

std::unique_ptr<Plugin> loadPlugin(const std::string& pathOrName) {
    return std::make_unique<Plugin>(locatePlugin(pathOrName));
}

std::unique_ptr<Plugin> setUpPlugin(const PluginSetup& setup) {
    std::unique_ptr<Plugin> plugin = loadPlugin(setup.plugin);
    if (plugin->record().numOutputs < 1) {
        throw HostError(plugin->path(), "the plug-in has no audio outputs");
    }
    if (setup.program) {
        selectProgram(*plugin, *setup.program);
    }
    applyParameterSettings(*plugin, setup.settings);
    return plugin;
}

}  // namespace kestrune
