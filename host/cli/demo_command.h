// `kestrune demo`: a short phrase synthesised in code, played into the looper under a built-in
// cue sheet that records it, overdubs a second phrase, and plays the loop reversed, at half speed
// and doubled.
#pragma once

#include "host/cli/render_outputs.h"

namespace CLI {
class App;
}  // namespace CLI

namespace kestrune {

struct DemoOptions {
    RenderOutputs outputs{"demo.wav", std::nullopt, false, false};
};

CLI::App* addDemoCommand(CLI::App& app, DemoOptions& options);
void runDemo(const DemoOptions& options);

}  // namespace kestrune
