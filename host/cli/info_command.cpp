#include "host/cli/info_command.h"

#include <iostream>

#include "host/cli/info_report.h"
#include "host/cli/stdout_guard.h"
#include "host/plugin/plugin.h"
#include "host/plugin/plugin_info.h"
#include "host/plugin/plugin_search.h"

namespace kestrune {

void runInfo(const std::string& plugin, bool json) {
    const std::filesystem::path path = findPlugin(plugin, pluginSearchFolders(executableFolder()));
    PluginInfo info;
    {
        const StdoutGuard quietPlugin;
        Plugin loaded(path);
        info = describePlugin(loaded);
    }
    std::cout << (json ? jsonReport(info) : textReport(info)) << std::flush;
}

}  // namespace kestrune
