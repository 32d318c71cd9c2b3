// `kestrune demo`: a short phrase synthesised in code, played into the looper under a built-in
// cue sheet that records it, overdubs a second phrase, and plays the loop reversed, at half speed
// and doubled.
#pragma once

#include <filesystem>
#include <optional>

namespace CLI {
class App;
}  // namespace CLI

namespace kestrune {

struct DemoOptions {
    std::filesystem::path output = "demo.wav";
    std::optional<std::filesystem::path> plot;
    bool quiet = false;
    bool force = false;
};

CLI::App* addDemoCommand(CLI::App& app, DemoOptions& options);
void runDemo(const DemoOptions& options);

}  // namespace kestrune
