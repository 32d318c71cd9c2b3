// The bytes of a Standard MIDI File taken apart: its type, its time division, the channel messages
// of every track and the tempo changes, each at its tick. Every length and byte is checked against
// the file: a malformed file is one SmfFormatError that says what is wrong and where, never a read
// past the end or a stop of the program.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "host/midi/midi_message.h"

namespace kestrune {

class SmfFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SmfMessage {
    uint64_t tick = 0;
    MidiMessage message;  // a channel message (status 0x80..0xEF)
};

struct SmfTempo {
    uint64_t tick = 0;
    uint32_t microsecondsPerQuarter = 0;
};

struct SmfContent {
    int type = 0;
    uint16_t division = 0;  // pulses per quarter note, or SMPTE frames and ticks (top bit set)
    std::vector<std::vector<SmfMessage>> tracks;
    std::vector<SmfTempo> tempos;  // from every track, in the order read
};

// True when `bytes` starts with the header chunk's type, "MThd".
bool startsLikeSmf(std::string_view bytes);

// Reads the header and as many track chunks as the header announces; chunks of other types are
// skipped, and so are bytes after a track's end-of-track event and after the last track.
SmfContent parseSmf(std::string_view bytes);

}  // namespace kestrune
