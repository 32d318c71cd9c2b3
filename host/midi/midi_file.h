// Standard MIDI Files (types 0 and 1), tempo changes included: every channel message of every
// track with its time in seconds, in time order (messages at one time in track order).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/midi/midi_message.h"

namespace kestrune {

std::vector<TimedMessage> readMidiFile(const std::filesystem::path& path);

// The same from the file's bytes; errors name `sourceName`.
std::vector<TimedMessage> readMidiBytes(std::string_view bytes, const std::string& sourceName);

}  // namespace kestrune
