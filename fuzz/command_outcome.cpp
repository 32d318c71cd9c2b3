/*
 * Works out the loop length that one loop command should leave and aborts with a report when the
 * looper's actual length differs. `expectedLength` predicts from the shape captured before the
 * command, and `checkCommandOutcome` compares that prediction with the shape captured after it, so
 * the caller must take both snapshots around exactly one command.
 */
#include "fuzz/command_outcome.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "loop/looper_midi.h"

namespace kestrune {

using namespace looper_midi;

namespace {

constexpr int64_t kDefaultSeconds = 4;
constexpr int64_t kMostSeconds = 8;

// The length a loop of `before` has after the command; data bytes of 128 and more are no MIDI
// values and change nothing.
int64_t expectedLength(const FuzzMidi& command, const LoopShape& before) {
    const int64_t length = before.length;
    const int64_t channels = before.channels;
    const int32_t kind = command.status & 0xF0;
    // This test comes before any command is matched, so even the loop-length controller with a
    // value of 200 leaves the length as it was.
    if (command.data2 >= 128) {
        return length;
    }
    if (kind == kControlChange && command.data1 == kLoopLengthController) {
        // For example, a value of 20 is capped at 8 seconds and, for 2 channels, gives 2 * 8 *
        // kSlotsPerSecond slots. A value of 0 gives the default 4 seconds.
        const int64_t seconds =
            command.data2 == 0 ? kDefaultSeconds : std::min<int64_t>(command.data2, kMostSeconds);
        return channels * seconds * Looper::kSlotsPerSecond;
    }
    // A note-on with velocity 0 counts as no command here, so the length stays.
    if (kind != kNoteOn || command.data2 == 0) {
        return length;
    }
    switch (command.data1) {
    case kDoubleNote:
    case kMirrorNote:
        // Doubling past channels * kSizeLimitPerChannel is refused, and the length stays as it
        // was.
        return 2 * length <= channels * Looper::kSizeLimitPerChannel ? 2 * length : length;
    case kHalfSpeedNote:
        // The note toggles: when half speed is already on it halves the loop back, otherwise it
        // doubles it within the smaller stretch limit.
        if (before.halfSpeed) {
            return length >= 2 ? length / 2 : length;
        }
        return 2 * length <= channels * Looper::kStretchLimitPerChannel ? 2 * length : length;
    // Loops of 0 or 1 slots cannot fold, so their length stays.
    case kFoldNote: return length >= 2 ? length / 2 : length;
    default: return length;
    }
}

}  // namespace

void checkCommandOutcome(const FuzzMidi& command, const LoopShape& before, const LoopShape& after) {
    const int64_t expected = expectedLength(command, before);
    if (after.length != expected) {
        std::fprintf(stderr,
                     "command %02x %02x %02x on a loop of %d slots, %d channels%s: %d slots, not "
                     "%lld\n",
                     command.status, command.data1, command.data2, before.length, before.channels,
                     before.halfSpeed ? ", half speed" : "", after.length,
                     static_cast<long long>(expected));
        std::abort();
    }
}

}  // namespace kestrune
