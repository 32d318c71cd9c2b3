/*
 * Registers the plot, quiet and force options that `render` and `demo` share, and checks the
 * output and plot paths against the inputs before any work starts.
 */
#include "host/cli/render_outputs.h"

#include <CLI/CLI.hpp>

#include "host/audio/output_path_checks.h"

namespace kestrune {

void addPlotQuietForceOptions(CLI::App& command, RenderOutputs& outputs) {
    // The optional stays empty unless --plot is given, and runRenderPlan makes a plot file only
    // when it is filled.
    command.add_option("--plot", outputs.plot, "Draw input, output and commands into a PNG");
    command.add_flag(
        "-q,--quiet", outputs.quiet,
        "No progress bar and no notes after the render (clipping, silence, unheard channels, ...)");
    command.add_flag("--force", outputs.force,
                     "Replace an output or plot file even when it is write-protected");
}

void checkRenderOutputs(const RenderOutputs& outputs,
                        const std::vector<std::filesystem::path>& inputs) {
    checkOutputPath(outputs.output, inputs, outputs.force);
    checkPlotPath(outputs.plot, outputs.output, inputs, outputs.force);
}

}  // namespace kestrune
