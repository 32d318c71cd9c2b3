// The time in seconds of a tick of a Standard MIDI File: through the tempo map when the division
// counts pulses per quarter note (120 beats a minute until the first tempo event), or straight
// from SMPTE frames and ticks per frame.
#pragma once

#include <cstdint>
#include <vector>

#include "host/midi/smf_reader.h"

namespace kestrune {

class SmfClock {
public:
    // Tempo changes from any track apply to all; a division that counts nothing is an
    // SmfFormatError.
    SmfClock(uint16_t division, std::vector<SmfTempo> tempos);

    double seconds(uint64_t tick) const;

private:
    struct Segment {
        uint64_t tick;
        double seconds;         // at `tick`
        double secondsPerTick;  // from `tick` on
    };

    std::vector<Segment> segments;  // by tick, the first at tick 0
};

}  // namespace kestrune
