/*
 * Lists every plug-in found on the search path. Each one is loaded in its own child process under
 * the time limit, so a plug-in that fails to load, crashes or hangs becomes an entry with a
 * problem instead of ending the listing. The report is printed only after every plug-in has been
 * described.
 */
#include "host/cli/list_command.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "host/cli/list_report.h"
#include "host/cli/plugin_options.h"
#include "host/cli/stdout_guard.h"
#include "host/common/host_error.h"
#include "host/common/stop_signals.h"
#include "host/plugin/plugin.h"
#include "host/plugin/plugin_child.h"
#include "host/plugin/plugin_search.h"

namespace kestrune {

namespace {

// In the child: load, ask, and send the answers (or the reason it would not load).
int describeInChild(const std::filesystem::path& path, ChildReport& report) {
    const StdoutGuard quietPlugin;
    ListedPlugin listed;
    try {
        report.phase(PluginPhase::loading);
        auto plugin = std::make_unique<Plugin>(path);
        report.phase(PluginPhase::querying);
        listed.name = plugin->text(effGetEffectName);
        listed.vendor = plugin->text(effGetVendorString);
        listed.uniqueId = plugin->record().uniqueID;
        listed.inputs = plugin->record().numInputs;
        listed.outputs = plugin->record().numOutputs;
        report.phase(PluginPhase::closing);
    } catch (const HostError& error) {
        const std::string message = error.what();
        const std::string prefix = path.string() + ": ";
        // The path is cut from the front of the message, since the listing is already tied to it:
        // "/p/a.so: bad" becomes "bad".
        listed.problem = message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
    }
    report.result(encodeListing(listed));
    return 0;
}

ListedPlugin describe(const std::filesystem::path& path, TimeLimit limit) {
    const ChildOutcome outcome =
        runInChild([&](ChildReport& report) { return describeInChild(path, report); }, limit);
    // A child that did not finish sent no listing, so one is built here from the path and how the
    // child ended, with a hang marked as such.
    if (outcome.end != ChildOutcome::End::finished) {
        ListedPlugin failed;
        failed.path = path.string();
        failed.problem = outcome.end == ChildOutcome::End::hung ? "hung (" + outcome.problem() + ")"
                                                                : outcome.problem();
        return failed;
    }
    return decodeListing(path.string(), outcome.result);
}

}  // namespace

CLI::App* addListCommand(CLI::App& app, ListOptions& options) {
    CLI::App* list = app.add_subcommand("list", "List every plug-in on the search path");
    list->add_flag("--json", options.json, "Print JSON");
    addTimeoutOption(*list, options.timeoutSeconds);
    return list;
}

void runList(const ListOptions& options) {
    const StopSignalHandlers stopSignals;
    std::vector<ListedPlugin> plugins;
    for (const auto& path : allPlugins(pluginSearchFolders(executableFolder()))) {
        plugins.push_back(describe(path, TimeLimit{options.timeoutSeconds}));
    }
    std::cout << (options.json ? jsonListing(plugins) : textListing(plugins)) << std::flush;
}

}  // namespace kestrune
