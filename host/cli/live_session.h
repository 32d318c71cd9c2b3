// One run of `kestrune live` once the plug-in is loaded: the JACK client and what goes with it
// (keys on a terminal, the status line, the OSC server, the take recorder), played until a stop
// signal or the server's end.
#pragma once

#include <filesystem>
#include <optional>

#include "host/audio/output_format.h"
#include "host/common/stop_signals.h"

namespace kestrune {

class Plugin;
struct LiveOptions;

// The take's file, checked before anything starts.
struct TakeFile {
    std::filesystem::path path;
    OutputFormat format;
};

// Checks --record's file before anything starts, as a render checks its output: not the
// plug-in's file, a folder that exists, a known format. A FIFO must have its reader already: the
// wait for one would be deaf to Ctrl-C.
TakeFile takeFileFor(const std::filesystem::path& path, std::optional<int> bits,
                     const std::filesystem::path& pluginFile);

// Returns after a stop signal, with the take (if any) written whole. The server's end, a take
// that lost frames or could not be written are HostErrors, thrown after the take is saved.
void playLive(Plugin& plugin, const LiveOptions& options, const std::optional<TakeFile>& take,
              const StopSignals& signals);

}  // namespace kestrune
