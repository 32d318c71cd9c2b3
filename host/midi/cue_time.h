// The times a cue sheet writes: seconds (2.5), minutes and seconds (1:02.5), and, after a tempo
// line, bars and beats (3.2 is bar 3, beat 2; bar 1 beat 1 is time 0).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrune {

struct CueTempo {
    double beatsPerMinute = 120.0;
    int beatsPerBar = 4;
};

struct CueTime {
    double seconds = 0.0;
    std::string problem;  // empty when the word is a time
};

// The time that `word` stands for. With a tempo, a word with a dot is BAR.BEAT and a bare number
// is refused as ambiguous; minutes and seconds are taken with or without a tempo.
CueTime parseCueTime(std::string_view word, const std::optional<CueTempo>& tempo);

}  // namespace kestrune
