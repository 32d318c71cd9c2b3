// kestrune: a command-line host for VST 2 plug-ins (KestruneVSTi by default).
// Subcommands: info, render, demo, live. A user's mistake is one message on stderr and exit
// status 2; a fault of ours is an internal error, exit status 70 (see cli/exit_status.h).
#include <CLI/CLI.hpp>

#include <iostream>

#include "host/cli/demo_command.h"
#include "host/cli/exit_status.h"
#include "host/cli/info_command.h"
#include "host/cli/live_command.h"
#include "host/cli/render_command.h"

namespace kestrune {

int runKestrune(int argc, char** argv) {
    CLI::App app("kestrune: renders audio through VST 2 plug-ins, KestruneVSTi by default");
    app.require_subcommand(1);
    InfoOptions info;
    RenderOptions render;
    DemoOptions demo;
    LiveOptions live;
    const CLI::App* infoCommand = addInfoCommand(app, info);
    const CLI::App* renderCommand = addRenderCommand(app, render);
    addDemoCommand(app, demo);
    const CLI::App* liveCommand = addLiveCommand(app, live);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        std::cerr << "kestrune: " << error.what() << " (kestrune --help lists the options)\n";
        return kUserMistake;
    }
    return runCommand(
        [&] {
            if (infoCommand->parsed()) {
                runInfo(info);
            } else if (renderCommand->parsed()) {
                runRender(render);
            } else if (liveCommand->parsed()) {
                runLive(live);
            } else {
                runDemo(demo);
            }
        },
        std::cerr);
}

}  // namespace kestrune

int main(int argc, char** argv) { return kestrune::runKestrune(argc, argv); }
