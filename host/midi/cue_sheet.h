// Cue sheets: plain text, one `TIME COMMAND [VALUE]` per line, `#` comments. Times in seconds
// (2.5) or minutes and seconds (1:02.5); after a `tempo BPM` line (and an optional `meter N`,
// beats to the bar, 4 by default), in bars and beats (3.2). Commands are the looper's names
// (record, reverse, ..., sustain VALUE, loop-length SECONDS) and the raw `note N [VELOCITY]`,
// `note-off N` and `cc N VALUE` that any plug-in understands, with an optional MIDI channel
// `ch=N` (1 to 16, 1 by default).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/midi/midi_message.h"

namespace kestrune {

// Parses a cue sheet; errors name `sourceName` and the line. A leading byte-order mark is skipped.
std::vector<TimedMessage> parseCueSheet(std::string_view text, const std::string& sourceName);

// `fileOrText` names a cue file when one of that name exists; otherwise it is the cue sheet itself,
// lines separated by `;` (text that starts with a digit or holds a blank or `;`), or the name of a
// missing file.
std::vector<TimedMessage> loadCueSheet(const std::string& fileOrText);

}  // namespace kestrune
