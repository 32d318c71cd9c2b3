// kestrune: a command-line host for VST 2 plug-ins (KestruneVSTi by default).
// Subcommands: info, list, render, demo, live, help. A user's mistake is one message on stderr and
// exit status 2; a fault of ours is an internal error, exit status 70 (see cli/exit_status.h).
#include <CLI/CLI.hpp>

#include <iostream>

#include "host/cli/command_line.h"
#include "host/cli/demo_command.h"
#include "host/cli/exit_status.h"
#include "host/cli/info_command.h"
#include "host/cli/list_command.h"
#include "host/cli/live_command.h"
#include "host/cli/render_command.h"

namespace kestrune {

int runKestrune(int argc, char** argv) {
    CLI::App app("kestrune: renders audio through VST 2 plug-ins, KestruneVSTi by default");
    InfoOptions info;
    RenderOptions render;
    DemoOptions demo;
    LiveOptions live;
    ListOptions list;
    const CLI::App* infoCommand = addInfoCommand(app, info);
    const CLI::App* renderCommand = addRenderCommand(app, render);
    const CLI::App* demoCommand = addDemoCommand(app, demo);
    const CLI::App* liveCommand = addLiveCommand(app, live);
    const CLI::App* listCommand = addListCommand(app, list);
    const CommandLine line = parseCommandLine(app, std::vector<std::string>(argv + 1, argv + argc),
                                              std::cout, std::cerr);
    if (line.command == nullptr) {
        return line.status;
    }
    return runCommand(
        [&] {
            if (line.command == infoCommand) {
                runInfo(info);
            } else if (line.command == renderCommand) {
                runRender(render);
            } else if (line.command == liveCommand) {
                runLive(live);
            } else if (line.command == listCommand) {
                runList(list);
            } else if (line.command == demoCommand) {
                runDemo(demo);
            }
        },
        std::cerr);
}

}  // namespace kestrune

int main(int argc, char** argv) { return kestrune::runKestrune(argc, argv); }
