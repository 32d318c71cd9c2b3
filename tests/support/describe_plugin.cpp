// Loads a plug-in as a host does and prints what a host sees of it.
#include <cstdio>
#include <exception>

#include "tests/support/plugin_host.h"

namespace kestrune {

// The library path comes from the first argument, or else the built plug-in. Any exception from
// loading or from `main` ends in exit code 2.
int describePlugin(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : KESTRUNE_PLUGIN_PATH;
    try {
        PluginLibrary library(path);
        // Declared in this order, the effect is closed with effClose while the FakeHost still
        // answers the callback, and the library is unloaded last.
        FakeHost host;
        HostedEffect hosted(library, FakeHost::callback);
        const AEffect& record = *hosted.effect;
        const auto id = static_cast<uint32_t>(record.uniqueID);
        std::printf("plug-in:    %s\n", path);
        std::printf("programs:   %d\nparameters: %d\ninputs:     %d\noutputs:    %d\n",
                    record.numPrograms, record.numParams, record.numInputs, record.numOutputs);
        std::printf("flags:      0x%x%s\n", record.flags,
                    (record.flags & effFlagsCanReplacing) ? " (replacing)" : "");
        // The unique id is printed as four characters, most significant byte first, and then in
        // hex.
        std::printf("unique id:  '%c%c%c%c' (0x%08x)\n", static_cast<char>(id >> 24),
                    static_cast<char>(id >> 16), static_cast<char>(id >> 8), static_cast<char>(id),
                    id);
        std::printf("version:    %d\n", record.version);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", path, error.what());
        return 2;
    }
    return 0;
}

}  // namespace kestrune

int main(int argc, char** argv) { return kestrune::describePlugin(argc, argv); }
