// The waveform picture: input above, output below, on one time axis, with each command marked
// and named at its time, so that one sees where the loop came back. It is drawn from envelopes
// kept as the render streamed, so its memory does not grow with the render's length; every
// label stays inside the picture.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/render/waveform_envelope.h"

namespace kestrune {

struct PlotMarker {
    double seconds = 0.0;
    std::string label;
};

// Writes a PNG to `descriptor`; `name` is for messages.
void plotWaveforms(int descriptor, const std::filesystem::path& name, const WaveformEnvelope& input,
                   const WaveformEnvelope& output, const std::vector<PlotMarker>& markers);

}  // namespace kestrune
