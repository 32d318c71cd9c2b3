/*
 * Chooses what a render feeds the plug-in: the opened audio file for -i, or otherwise silence of
 * --length seconds, refusing option mixes that the choice would leave unused.
 */
#include "host/cli/render_source.h"

#include <cmath>

#include "host/audio/audio_file_reader.h"
#include "host/audio/silence_source.h"
#include "host/cli/command_line.h"
#include "host/common/host_error.h"

namespace kestrune {

std::unique_ptr<AudioSource> openRenderSource(const RenderSourceOptions& options) {
    const std::string help = helpPointer("render");
    // An input file fixes both length and rate, so --length or --rate beside it is an error rather
    // than silently ignored.
    if (!options.input.empty()) {
        if (options.lengthSeconds) {
            throw HostError(
                "--length renders without an input file; with -i the input sets the length "
                "(--tail adds silence after it)" +
                help);
        }
        if (options.sampleRate) {
            throw HostError("--rate goes with --length; with -i the output keeps the input's rate" +
                            help);
        }
        return std::make_unique<AudioFileReader>(options.input);
    }
    if (!options.lengthSeconds) {
        throw HostError("an input file is required (-i FILE), or for an instrument a length "
                        "(--length SECONDS)" +
                        help);
    }
    const int32_t rate = options.sampleRate.value_or(kSilenceDefaultRate);
    // Frames round to nearest: --length 1.5 at --rate 44100 gives 66150 frames; without --rate,
    // 48000 is used.
    return std::make_unique<SilenceSource>(rate, std::llround(*options.lengthSeconds * rate));
}

}  // namespace kestrune
