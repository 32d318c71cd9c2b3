// `kestrune list`: every plug-in on the search path (see plugin_search.h), each loaded in a child
// process of its own, so that one that crashes is listed as such and the listing goes on.
#pragma once

namespace CLI {
class App;
}  // namespace CLI

namespace kestrune {

struct ListOptions {
    bool json = false;
};

CLI::App* addListCommand(CLI::App& app, ListOptions& options);
void runList(const ListOptions& options);

}  // namespace kestrune
