// The files a render writes and how it speaks, as `render` and `demo` both take them from the
// command line: the output, the plot, --quiet and --force.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace CLI {
class App;
}  // namespace CLI

namespace kestrune {

struct RenderOutputs {
    std::filesystem::path output;
    std::optional<std::filesystem::path> plot;
    bool quiet = false;  // no progress bar and no notes
    bool force = false;  // replace write-protected files
};

// Adds --plot, -q/--quiet and --force (the output's own option differs between the commands).
void addPlotQuietForceOptions(CLI::App& command, RenderOutputs& outputs);

// Refuses an output or plot the render must not write (see output_path_checks.h), before any
// work. `inputs`: every file the render reads.
void checkRenderOutputs(const RenderOutputs& outputs,
                        const std::vector<std::filesystem::path>& inputs);

}  // namespace kestrune
