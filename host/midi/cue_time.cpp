/*
 * Reads one cue-sheet time word into seconds. parseCueTime sends a word with a colon to minutes
 * and seconds, any other word to bars and beats when a tempo is given, and to plain seconds
 * otherwise. Each reader returns either a time or a problem text for the caller to report, and
 * never throws.
 */
#include "host/midi/cue_time.h"

#include <charconv>
#include <cmath>

#include "host/common/printable_text.h"

namespace kestrune {

namespace {

constexpr double kSecondsPerMinute = 60.0;

// A non-negative decimal with nothing left over. The leading '-' test catches "-0", which reads as
// zero and passes the `< 0.0` test.
std::optional<double> decimal(std::string_view word) {
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::fixed);
    if (error != std::errc{} || end != word.data() + word.size() || !std::isfinite(value) ||
        value < 0.0 || word.empty() || word.front() == '-') {
        return std::nullopt;
    }
    return value;
}

// A whole number of at least 0, and the whole word must be consumed, so "+5", "5.0" and "5x" are
// refused.
std::optional<long> wholeNumber(std::string_view word) {
    long value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// M:SS or M:SS.fff, the seconds under 60.
CueTime minutesAndSeconds(std::string_view word, size_t colon) {
    // "1:02.5" splits at the colon into 1 and 2.5, giving 62.5 seconds; a second colon lands in
    // the seconds part and fails there.
    const std::optional<long> minutes = wholeNumber(word.substr(0, colon));
    const std::optional<double> seconds = decimal(word.substr(colon + 1));
    // Refuses "1:" and "1:60" alike.
    if (!minutes || !seconds || *seconds >= kSecondsPerMinute || word.substr(colon + 1).empty()) {
        return {0.0,
                quotedText(word) + " is not minutes and seconds (M:SS.fff, the seconds under 60)"};
    }
    return {static_cast<double>(*minutes) * kSecondsPerMinute + *seconds, {}};
}

CueTime barAndBeat(std::string_view word, const CueTempo& tempo) {
    const size_t dot = word.find('.');
    const std::optional<long> bar =
        dot == std::string_view::npos ? std::nullopt : wholeNumber(word.substr(0, dot));
    const std::optional<long> beat = bar ? wholeNumber(word.substr(dot + 1)) : std::nullopt;
    if (!bar || !beat) {
        return {0.0, quotedText(word) +
                         " is not a time: after a tempo line, write BAR.BEAT (3.2) or "
                         "minutes and seconds (0:02.5)"};
    }
    // A beat past the bar, such as 3.5 in 4/4, is an error rather than a carry into the next bar.
    if (*bar < 1 || *beat < 1 || *beat > tempo.beatsPerBar) {
        return {0.0, quotedText(word) + " is not a bar and beat (bars from 1, beats 1 to " +
                         std::to_string(tempo.beatsPerBar) + ")"};
    }
    // In floating point: a bar number near the largest long would overflow as a whole number of
    // beats. A time that far off lies past the end of any render.
    const double beats =
        (static_cast<double>(*bar) - 1.0) * tempo.beatsPerBar + static_cast<double>(*beat - 1);
    // At 120 beats a minute in 4/4, 3.2 is (3−1)×4 + (2−1) = 9 beats, and 9 × 60 / 120 gives 4.5
    // seconds; 1.1 gives 0.
    return {beats * kSecondsPerMinute / tempo.beatsPerMinute, {}};
}

}  // namespace

CueTime parseCueTime(std::string_view word, const std::optional<CueTempo>& tempo) {
    // The colon is checked first, so M:SS keeps working after a tempo line.
    if (const size_t colon = word.find(':'); colon != std::string_view::npos) {
        return minutesAndSeconds(word, colon);
    }
    // With a tempo, every word without a colon goes to barAndBeat, so a bare "4" is refused rather
    // than read as seconds.
    if (tempo) {
        return barAndBeat(word, *tempo);
    }
    if (const std::optional<double> seconds = decimal(word)) {
        return {*seconds, {}};
    }
    return {0.0, quotedText(word) + " is not a time in seconds (a number 0 or above, or M:SS.fff)"};
}

}  // namespace kestrune
