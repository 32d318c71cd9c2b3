/*
 * Turns cue sheet text into timed MIDI messages, one line at a time. parseCueSheet splits the text
 * on newlines, strips `#` comments and hands each line to a CueLine, which splits it into words. A
 * `tempo` or `meter` line only updates the shared SheetState. Every other non-empty line becomes
 * one TimedMessage, its time read through parseCueTime with the tempo seen so far. A bad line
 * throws a HostError naming the source and the line, so parsing stops at the first problem, and
 * messages come back in line order because nothing here sorts them by time.
 */
#include "host/midi/cue_sheet.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>

#include "host/common/host_error.h"
#include "host/common/printable_text.h"
#include "host/midi/cue_time.h"
#include "host/midi/midi_commands.h"
#include "loop/loop_length.h"

namespace kestrune {

namespace {

// The UTF-8 byte-order mark, skipped only at the very start of the text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Inclusive bounds for a number read from a sheet.
struct Range {
    double lowest;
    double highest;
};

constexpr Range kByteRange{0, 127};
constexpr Range kLoopLengthRange{loop_length::kShortestSeconds, loop_length::kLongestSeconds};
// Channels as a person writes them; takeChannel subtracts one for the status bits, so ch=1 to
// ch=16 become 0 to 15.
constexpr Range kChannelRange{1, 16};
constexpr Range kTempoRange{1, 999};
constexpr Range kMeterRange{1, 32};

// Both ends are shown cut to whole numbers, as in "1 to 16".
std::string rangeText(const Range& range) {
    return std::to_string(static_cast<int>(range.lowest)) + " to " +
           std::to_string(static_cast<int>(range.highest));
}

// Reads the whole word as a plain decimal and checks that it lies in the inclusive range. The
// fixed format takes no exponent, so "1e2" stops at the 'e' and is refused, and so is any leftover
// character as in "60bpm". With `whole`, a fraction such as "60.5" is refused too.
std::optional<double> numberIn(std::string_view word, const Range& range, bool whole) {
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::fixed);
    if (error != std::errc{} || end != word.data() + word.size() || value < range.lowest ||
        value > range.highest || (whole && value != std::floor(value))) {
        return std::nullopt;
    }
    return value;
}

// What the lines read so far have set: the tempo for bar.beat times, and on which lines.
struct SheetState {
    // Set by the `tempo` line; while empty, times are read as seconds.
    std::optional<CueTempo> tempo;
    // Beats to the bar, 4 until a `meter` line; copied into the tempo whichever of the two lines
    // comes first.
    int meter = 4;
    // The line that set each one, 0 while unset since lines count from 1, so `once` can refuse a
    // second line and point at the first.
    int tempoLine = 0;
    int meterLine = 0;
    // Becomes true once any time is read after a tempo line, whatever its form, and from then on a
    // `meter` line is refused.
    bool barsUsed = false;
};

// One line's words. A line is empty (blank or a comment), a `tempo` or `meter` line, or a command.
class CueLine {
public:
    // Splitting by stream extraction drops all whitespace, including the carriage return of a CRLF
    // line. `source` keeps a reference to the name, so a CueLine must not outlive `sourceName`.
    CueLine(std::string_view text, const std::string& sourceName, int number)
        : source(sourceName), lineNumber(number) {
        std::istringstream words{std::string(text)};
        for (std::string word; words >> word;) {
            fields.push_back(word);
        }
    }

    bool isEmpty() const { return fields.empty(); }

    // A `tempo` or `meter` line changes `state` and answers true; any other line answers false.
    bool setsTiming(SheetState& state) const {
        // Callers ask this only of non-empty lines, so fields[0] exists.
        if (fields[0] == "tempo") {
            expectValues(1, 1);
            once(state.tempoLine, "tempo");
            // The tempo takes the current meter, and a later `meter` line patches it below, so
            // `meter 3` works before or after `tempo`.
            state.tempo =
                CueTempo{numberAt(1, "a tempo in beats a minute", kTempoRange, false), state.meter};
            return true;
        }
        if (fields[0] == "meter") {
            expectValues(1, 1);
            once(state.meterLine, "meter");
            // Changing the meter now would move times already placed in bars, so it is refused.
            if (state.barsUsed) {
                fail("the meter must come before the first bar.beat time");
            }
            state.meter =
                static_cast<int>(numberAt(1, "a number of beats to the bar", kMeterRange, true));
            if (state.tempo) {
                state.tempo->beatsPerBar = state.meter;
            }
            return true;
        }
        return false;
    }

    TimedMessage message(SheetState& state) {
        // With a tempo, "3.2" is bar 3 beat 2; without one it is 3.2 seconds.
        const CueTime time = parseCueTime(fields[0], state.tempo);
        if (!time.problem.empty()) {
            fail(time.problem);
        }
        // Marks bars as used for any time after a tempo line, even an M:SS one.
        state.barsUsed = state.barsUsed || state.tempo.has_value();
        // The time is parsed first, so a line with a bad time and a bad command reports the time.
        return {time.seconds, command()};
    }

private:
    // Being [[noreturn]] lets command() end on a fail call with no return after it.
    [[noreturn]] void fail(const std::string& problem) const {
        throw HostError(source, "line " + std::to_string(lineNumber) + ": " + problem);
    }

    // Records the line of the first `tempo` or `meter`; a second one fails naming both lines.
    void once(int& setOnLine, const char* what) const {
        if (setOnLine != 0) {
            fail(std::string("a second ") + what + " line (the " + what + " was set on line " +
                 std::to_string(setOnLine) + ")");
        }
        setOnLine = lineNumber;
    }

    double numberAt(size_t field, const std::string& what, const Range& range, bool whole) const {
        const std::optional<double> value = numberIn(fields[field], range, whole);
        if (!value) {
            fail(quotedText(fields[field]) + " is not " + what + " (" + rangeText(range) + ")");
        }
        return *value;
    }

    // The byte value at `field`, within `range`.
    uint8_t byteAt(size_t field, const std::string& what, const Range& range = kByteRange) const {
        // A missing value is told with the command word from fields[1], as in "'sustain' needs a
        // pedal value (0 to 127)".
        if (field >= fields.size()) {
            fail(quotedText(fields[1]) + " needs " + what + " (" + rangeText(range) + ")");
        }
        // numberAt has already held the value to `range` and to whole numbers before the cast.
        return static_cast<uint8_t>(numberAt(field, what, range, true));
    }

    // At most `most` values after the word that names the line's kind (the command, or `tempo`
    // and `meter`), and for those two at least `fewest`; a command's missing value is told by
    // byteAt, with what it should be.
    void expectValues(size_t fewest, size_t most) const {
        // Values of `tempo` and `meter` start at field 1, and a command's at field 2, after the
        // time and the command name. For "2 cc 7 100 9", first is 2 and count is 3, so with `most`
        // 2 the line fails on "9".
        const size_t first = fields[0] == "tempo" || fields[0] == "meter" ? 1 : 2;
        const size_t count = fields.size() - first;
        if (count > most) {
            fail(quotedText(fields[first - 1]) + " takes " +
                 (most == 0 ? std::string("no value") : std::to_string(most) + " value(s)") +
                 ", got " + quotedText(fields[first + most]));
        }
        // Only tempo and meter lines fail here for too few values; a command's missing value fails
        // later in byteAt.
        if (count < fewest && first == 1) {
            fail(quotedText(fields[0]) + " needs a value");
        }
    }

    // `ch=N` as the last word of a raw message, taken off the line: the channel bits of the status.
    uint8_t takeChannel() {
        // Needs at least a time, a command and one more word, and rfind at position 0 tests only
        // the prefix. "0 note ch=2" gives up its channel and then fails in byteAt for want of a
        // note number.
        if (fields.size() < 3 || fields.back().rfind("ch=", 0) != 0) {
            return 0;
        }
        const std::string word = fields.back();
        // Removing the word keeps it out of the value counts in expectValues.
        fields.pop_back();
        const std::optional<double> channel =
            numberIn(std::string_view(word).substr(3), kChannelRange, true);
        if (!channel) {
            fail(quotedText(word) + " is not a MIDI channel (ch=1 to ch=16)");
        }
        // ch=2 becomes 1, so a note-on's status is 0x91.
        return static_cast<uint8_t>(*channel - 1);
    }

    MidiMessage command() {
        // A lone time such as "2.5" has no command.
        if (fields.size() < 2) {
            fail("a time needs a command after it, such as '" + printableText(fields[0]) +
                 " record'");
        }
        const std::string name = fields[1];
        // Looper names are matched first and take no value. They go out as a note-on at
        // kCommandVelocity on the first channel.
        if (const auto note = looperNote(name)) {
            expectValues(0, 0);
            return MidiMessage::noteOn(*note, kCommandVelocity);
        }
        if (name == "sustain") {
            expectValues(1, 1);
            return MidiMessage::controller(kSustainController, byteAt(2, "a pedal value"));
        }
        if (name == "loop-length") {
            expectValues(1, 1);
            return MidiMessage::controller(
                kLoopLengthController, byteAt(2, "a length in whole seconds", kLoopLengthRange));
        }
        if (name == "note" || name == "note-off" || name == "cc") {
            // Only these raw commands take `ch=`; on a looper command such as "0 record ch=2" the
            // word stays and expectValues refuses it as an extra value.
            return rawMessage(name, takeChannel());
        }
        fail("unknown command " + quotedText(name));
    }

    MidiMessage rawMessage(const std::string& name, uint8_t channel) const {
        if (name == "note") {
            expectValues(1, 2);
            const uint8_t note = byteAt(2, "a note number");
            // Without a velocity the note-on uses kCommandVelocity.
            const uint8_t velocity = fields.size() > 3 ? byteAt(3, "a velocity") : kCommandVelocity;
            return {{static_cast<uint8_t>(0x90 | channel), note, velocity}};
        }
        if (name == "note-off") {
            expectValues(1, 1);
            // A note-off always goes out with velocity 0.
            return {{static_cast<uint8_t>(0x80 | channel), byteAt(2, "a note number"), 0}};
        }
        // The only name left here is `cc`, which takes exactly a number and a value.
        expectValues(2, 2);
        const uint8_t number = byteAt(2, "a controller number");
        return {{static_cast<uint8_t>(0xB0 | channel), number, byteAt(3, "a controller value")}};
    }

    const std::string& source;
    int lineNumber;
    std::vector<std::string> fields;
};

// Everything from the first `#` on is dropped, so no value can hold a `#`.
std::string_view withoutComment(std::string_view line) { return line.substr(0, line.find('#')); }

}  // namespace

std::vector<TimedMessage> parseCueSheet(std::string_view text, const std::string& sourceName) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::vector<TimedMessage> messages;
    SheetState state;
    int lineNumber = 0;
    while (!text.empty()) {
        // Splits on '\n' only; the last line needs no newline, and a trailing newline adds no
        // empty line.
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Blank and comment-only lines still count, so errors name lines as an editor numbers
        // them.
        ++lineNumber;
        // A NUL byte means the input is not text, so the whole sheet is refused with the line it
        // sits on.
        if (line.find('\0') != std::string_view::npos) {
            throw HostError(sourceName, "line " + std::to_string(lineNumber) +
                                            ": a NUL byte: not a cue sheet, which is text");
        }
        CueLine cue(withoutComment(line), sourceName, lineNumber);
        if (!cue.isEmpty() && !cue.setsTiming(state)) {
            messages.push_back(cue.message(state));
        }
    }
    return messages;
}

}  // namespace kestrune
