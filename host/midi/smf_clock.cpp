/*
 * Converts tick positions of a Standard MIDI File into seconds. The constructor builds segments,
 * each holding a start tick, the seconds elapsed by then and the tick length from there on.
 * seconds() finds the segment a tick falls in and extends from that segment's start.
 */
#include "host/midi/smf_clock.h"

#include <algorithm>
#include <string>

namespace kestrune {

namespace {

constexpr uint32_t kDefaultTempo = 500000;  // microseconds a quarter note: 120 beats a minute

// Frames a second of an SMPTE division's negative high byte; 29 stands for 29.97 (drop frame).
double smpteFramesPerSecond(int code) {
    switch (code) {
    case 24: return 24.0;
    case 25: return 25.0;
    case 29: return 30000.0 / 1001.0;
    case 30: return 30.0;
    default: return 0.0;
    }
}

}  // namespace

SmfClock::SmfClock(uint16_t division, std::vector<SmfTempo> tempos) {
    if (division & 0x8000) {
        // The high byte holds the negated frame rate: 0xE7 reads as -25 as int8_t, so framesCode
        // is 25, and with 40 ticks a frame a tick lasts 1/1000 s.
        const int framesCode = -static_cast<int8_t>(division >> 8);
        const double framesPerSecond = smpteFramesPerSecond(framesCode);
        const int ticksPerFrame = division & 0xFF;
        if (framesPerSecond == 0.0 || ticksPerFrame == 0) {
            throw SmfFormatError("an SMPTE time division of " + std::to_string(framesCode) +
                                 " frames a second and " + std::to_string(ticksPerFrame) +
                                 " ticks a frame");
        }
        segments.push_back({0, 0.0, 1.0 / (framesPerSecond * ticksPerFrame)});
        return;
    }
    if (division == 0) {
        throw SmfFormatError("a time division of 0 pulses per quarter note");
    }
    const auto secondsPerTick = [division](uint32_t microsecondsPerQuarter) {
        return microsecondsPerQuarter / (1e6 * division);
    };
    // The sort is stable, so tempos at one tick keep their read order and the last one read
    // replaces the others below.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const SmfTempo& a, const SmfTempo& b) { return a.tick < b.tick; });
    segments.push_back({0, 0.0, secondsPerTick(kDefaultTempo)});
    for (const SmfTempo& tempo : tempos) {
        const Segment& last = segments.back();
        // The new tempo's start time is found under the previous tick length. At 480 pulses and
        // the default tempo, a tick lasts 500000 / (1e6 × 480) ≈ 0.00104 s, so a change at tick
        // 960 starts at 1.0 s.
        const double at =
            last.seconds + static_cast<double>(tempo.tick - last.tick) * last.secondsPerTick;
        const double tickLength = secondsPerTick(tempo.microsecondsPerQuarter);
        // A tempo at tick 0 lands here and replaces the default rather than adding a second
        // segment at tick 0.
        if (tempo.tick == last.tick) {
            segments.back().secondsPerTick = tickLength;  // the later of two at one tick holds
        } else {
            segments.push_back({tempo.tick, at, tickLength});
        }
    }
}

double SmfClock::seconds(uint64_t tick) const {
    // The first segment starts at tick 0, so upper_bound never returns begin() and after - 1 is
    // the last segment at or before tick.
    const auto after = std::upper_bound(segments.begin(), segments.end(), tick,
                                        [](uint64_t t, const Segment& s) { return t < s.tick; });
    const Segment& segment = *(after - 1);
    return segment.seconds + static_cast<double>(tick - segment.tick) * segment.secondsPerTick;
}

}  // namespace kestrune
