// One look at the live host's state, taken from the status board and the client's counters, and
// the text the status line shows for it. Taken by the main thread (the status line) and the OSC
// thread (the status query); never by the audio thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/live/live_client.h"
#include "host/live/status_board.h"

namespace kestrune {

struct StatusView {
    double seconds = 0.0;    // played so far
    float inputPeak = 0.0f;  // since the last look, linear
    float outputPeak = 0.0f;
    uint64_t xruns = 0;
    bool recording = false;   // the loop, as the host knows it from what it passed on
    std::string lastCommand;  // "" before the first
    double lastCommandSeconds = 0.0;
    struct Parameter {
        std::string name;  // "loop-mix"
        float value = 0.0f;
    };
    std::vector<Parameter> parameters;
    uint64_t takeLostFrames = 0;
};

class StatusReader {
public:
    // `parameterNames`: the plug-in's names of its first parameters (up to
    // StatusBoard::kParameters), shown as `parameterKey` writes them.
    StatusReader(StatusBoard& board, const LiveCounters& counters,
                 std::vector<std::string> parameterNames);

    // Takes the peaks: the next look shows those that came after.
    StatusView take() const;
    const std::vector<std::string>& parameterNames() const { return names; }

private:
    StatusBoard& board;
    const LiveCounters& counters;
    std::vector<std::string> names;
};

// "record", "sustain down", "loop-length 2", "feedback 0.55"; "" for none.
std::string eventText(StatusEvent event, const StatusView& view);

// A parameter's name as the status and OSC write it: lower case, words joined by '-'.
std::string parameterKey(const std::string& name);

// Level in dBFS with one decimal, "-inf" for silence.
std::string decibelText(float peak);

// Two lines: "0:12.3  in -12.0  out -6.0 dBFS  xruns 0  REC  last record at 0:10.2", then
// "feedback 0.50  loop-mix 1.00  dry-mix 0.00" and frames the take lost, if any.
std::string statusText(const StatusView& view);

}  // namespace kestrune
