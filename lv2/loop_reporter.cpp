/*
 * Each block, the looper's state goes out three ways: onto the state control outputs, as atom
 * events on the notify port, and as redraws of the mixer-strip picture. report() first compares
 * the loop's shape with the shape last seen, which makes a state report due and, on a new length
 * or channel count, a full overview rescan. It then writes the control outputs, advances the tick
 * counters and rescans stale overview bins within kRescanBudget. Last, it forges the due reports
 * into the host's notify buffer. stateDue can be set by a reshape, a tick, a rewrite or a UI
 * request, and is cleared only when a state report actually fits.
 */
#include "lv2/loop_reporter.h"

#include <lv2/atom/atom.h>

#include <algorithm>

#include "lv2/peak_level.h"
#include "lv2/report_protocol.h"

namespace kestrune::lv2 {

namespace {

float asFloat(bool value) { return value ? 1.0f : 0.0f; }

}  // namespace

// At 48000 Hz a tick is 1600 frames; a rate below 30 would give 0, so the max keeps it at 1 and
// every block ticks.
LoopReporter::LoopReporter(const LV2_URID_Map* map, uint32_t sampleRate,
                           const InlineDisplayQueueDraw* draw)
    : queueDraw(draw), framesPerTick(std::max(sampleRate / kReportsPerSecond, 1u)) {
    if (map != nullptr) {
        urids.emplace(*map);
        LV2_URID_Map copy = *map;
        lv2_atom_forge_init(&forge, &copy);
        // The state event's headers are built only with URIDs; without a map, report() never
        // reaches writeReports, because it checks urids.
        prepareStateEvent();
    }
    if (draw != nullptr && draw->queueDraw != nullptr) {
        // The picture is made only when the host gave a queueDraw callback, since tick() calls
        // that callback without checking it.
        display.emplace();
    }
}

void LoopReporter::prepareStateEvent() {
    const ReportUrids& u = *urids;
    StateEvent& e = stateEvent;
    // The atom's size counts only its body: the whole event less the 8-byte time and the 8-byte
    // atom header, so 264 - 16 = 248.
    e.atom = {sizeof(StateEvent) - sizeof(e.time) - sizeof(e.atom), u.atomObject};
    e.object = {0, u.stateType};
    const auto head = [](auto& property, LV2_URID key, LV2_URID type) {
        // Each property gets its key, context 0, and a value atom sized to its body; alignas(8)
        // pads each one to 24 bytes.
        property.head = {key, 0, {sizeof(property.value), type}};
    };
    head(e.length, u.length, u.atomLong);
    head(e.seconds, u.seconds, u.atomFloat);
    head(e.channels, u.channels, u.atomInt);
    head(e.position, u.position, u.atomLong);
    head(e.marker, u.marker, u.atomLong);
    head(e.reverse, u.reverse, u.atomBool);
    head(e.halfSpeed, u.halfSpeed, u.atomBool);
    head(e.recording, u.recording, u.atomBool);
    head(e.inputPeak, u.inputPeak, u.atomFloat);
    head(e.loopPeak, u.loopPeak, u.atomFloat);
}

void LoopReporter::takeInputPeak(const float* const* inputs, int32_t channels, int32_t frames) {
    for (int32_t ch = 0; ch < channels; ++ch) {
        // The peak is the maximum over channels and over every block since the last state report;
        // writeState resets it.
        inputPeak = std::max(inputPeak, peakLevel(inputs[ch], frames, wideKernels));
    }
}

void LoopReporter::loopRewritten(const Looper& looper) {
    // A new length or channel count lays out the bins anew, so every bin is marked stale and
    // rescanned.
    loopOverview.invalidateAll(looper.loopLength(), looper.channels());
    stateDue = true;
}

void LoopReporter::overviewRequested() {
    // This marks every bin to be sent without rescanning it, so the next reports carry the whole
    // overview.
    loopOverview.markAllUpdated();
    stateDue = true;
}

void LoopReporter::report(const Looper& looper, uint32_t frames) {
    const Shape now{looper.loopLength(), looper.channels(),  looper.marker(),
                    looper.reverse(),    looper.halfSpeed(), looper.recording()};
    // seen starts with slots -1, so the first block always counts as reshaped and sends its state.
    const bool reshaped = now != seen;
    if (reshaped) {
        // Marker, direction, speed and recording changes need only a report; only length or
        // channels force the rescan.
        if (now.slots != seen.slots || now.channels != seen.channels) {
            loopRewritten(looper);
        }
        seen = now;
        stateDue = true;
    }
    writeStateOutputs(looper, reshaped);
    // The control outputs are written even when no overview is kept.
    if (!tracksOverview()) {
        return;
    }
    sinceTick += frames;
    sinceReport += frames;
    // At most one tick runs per call; tick() zeroes sinceTick, so whatever went past the tick
    // length is dropped.
    if (sinceTick >= framesPerTick) {
        tick(looper);
    }
    if (loopOverview.anyStale()) {
        loopOverview.refresh(looper.loop(), kRescanBudget);
        overviewChanged = true;
    }
    if (notify != nullptr && urids) {
        writeReports(looper, frames);
    }
}

void LoopReporter::nothingPlayed() {
    // A buffer too small for even a sequence header is left untouched.
    if (notify != nullptr && urids && notify->atom.size >= kSequenceHeaderSize) {
        writeEmptySequence();
    }
}

// An empty sequence: the body size covers only the unit and pad fields, and there are no events.
void LoopReporter::writeEmptySequence() {
    *notify = {{sizeof(LV2_Atom_Sequence_Body), forge.Sequence}, {0, 0}};
}

// The position changes with every block, the rest only with the loop's shape: those are written
// when the shape changed or an output was connected anew.
void LoopReporter::writeStateOutputs(const Looper& looper, bool reshaped) {
    if (!anyStateOutput) {
        return;
    }
    const int32_t channels = looper.channels();
    // loopLength counts interleaved slots: 96000 slots over 2 channels make 48000 frames.
    const int32_t frames = looper.loopLength() / channels;
    const auto write = [this](ports::StateOutput which, float value) {
        if (float* const output = stateOutputs[static_cast<size_t>(which)]) {
            *output = value;
        }
    };
    // With the position at slot 48000 of that loop, 24000 / 48000 gives 0.5.
    write(ports::StateOutput::position,
          frames > 0 ? static_cast<float>(looper.position() / channels) / static_cast<float>(frames)
                     : 0.0f);
    // The remaining outputs are rewritten only on a shape change or a newly connected output.
    if (!reshaped && !stateOutputsStale) {
        return;
    }
    stateOutputsStale = false;
    write(ports::StateOutput::recording, asFloat(looper.recording()));
    write(ports::StateOutput::lengthSeconds,
          static_cast<float>(frames) / static_cast<float>(Looper::kSlotsPerSecond));
    write(ports::StateOutput::reverse, asFloat(looper.reverse()));
    write(ports::StateOutput::speed, looper.halfSpeed() ? 0.5f : 1.0f);
}

// About 30 times a second: what recording wrote becomes stale bins, a state report is due, and
// the picture is published and redrawn when it changed.
void LoopReporter::tick(const Looper& looper) {
    sinceTick = 0;
    // Stretches that recording wrote become stale bins here, so the rescan picks them up.
    loopOverview.settleWrites();
    stateDue = true;
    if (display) {
        const int32_t frames = looper.loopLength() / looper.channels();
        const float position = frames > 0
                                   ? static_cast<float>(looper.position() / looper.channels()) /
                                         static_cast<float>(frames)
                                   : 0.0f;
        // publish() answers whether the picture changed enough to ask the host for a redraw.
        if (display->publish(loopOverview, overviewChanged, position, looper.recording())) {
            queueDraw->queueDraw(queueDraw->handle);
        }
        overviewChanged = false;
    }
}

void LoopReporter::writeReports(const Looper& looper, uint32_t frames) {
    // atom.size holds the room the host gave the port for this block.
    const uint32_t capacity = notify->atom.size;
    if (capacity < kSequenceHeaderSize) {
        return;
    }
    if (!stateDue && !loopOverview.anyUpdated()) {
        writeEmptySequence();  // most blocks: nothing to tell
        return;
    }
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(notify), capacity);
    LV2_Atom_Forge_Frame sequence;
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
    // Events are stamped at the block's last frame: 256 frames give 255, and 0 frames give 0.
    const int64_t time = frames > 0 ? frames - 1 : 0;
    // A state report that does not fit is skipped; stateDue stays set, so the next block tries
    // again.
    if (stateDue && room() >= kStateReportSize) {
        writeState(looper, time);
        stateDue = false;
    }
    const auto channels = static_cast<uint32_t>(loopOverview.channels());
    int32_t sent = 0;
    while (loopOverview.anyUpdated() && sent < kBinsPerBlock) {
        LoopOverview::BinRun run = loopOverview.firstUpdatedRun(kBinsPerBlock - sent);
        // A report of n bins takes at most 128 + 8 n bytes (notify_size::overviewReport), and
        // each channel has one.
        const uint32_t perChannel = room() / channels;
        // With 1000 bytes left over 2 channels, 500 per channel gives (500 - 128) / 8 = 46 bins;
        // below 136 bytes not one bin fits.
        const auto fits = static_cast<int32_t>(perChannel >= 136 ? (perChannel - 128) / 8 : 0);
        run.count = std::min(run.count, fits);
        // When nothing fits, the bins still marked wait for later blocks.
        if (run.count == 0) {
            break;
        }
        writeOverview(run, time);
        loopOverview.clearUpdated(run);
        sent += run.count;
    }
    lv2_atom_forge_pop(&forge, &sequence);
}

void LoopReporter::writeState(const Looper& looper, int64_t time) {
    const int32_t channels = looper.channels();
    const int32_t frames = looper.loopLength() / channels;
    const int32_t position = looper.position() / channels;
    // The loop's peak: the bins the play head crossed since the last report.
    const int64_t travelled = sinceReport + 1;
    // Playing in reverse, the crossed span ends at the last reported position, so it starts at the
    // current one.
    loopPeak = looper.reverse() ? loopOverview.peakOfFrames(position, travelled)
                                : loopOverview.peakOfFrames(reportedPosition, travelled);
    StateEvent& e = stateEvent;
    e.time = time;
    e.length.value = frames;
    e.seconds.value = static_cast<float>(frames) / static_cast<float>(Looper::kSlotsPerSecond);
    e.channels.value = channels;
    e.position.value = position;
    e.marker.value = looper.marker() / channels;
    e.reverse.value = looper.reverse() ? 1 : 0;
    e.halfSpeed.value = looper.halfSpeed() ? 1 : 0;
    e.recording.value = looper.recording() ? 1 : 0;
    e.inputPeak.value = inputPeak;
    e.loopPeak.value = loopPeak;
    // The prepared event goes out in one write, whose 264 bytes are checked against room()
    // beforehand.
    lv2_atom_forge_write(&forge, &e, sizeof(e));
    reportedPosition = position;
    sinceReport = 0;
    inputPeak = 0.0f;
}

void LoopReporter::writeOverview(LoopOverview::BinRun run, int64_t time) {
    const ReportUrids& u = *urids;
    std::array<float, kBinsPerBlock> lows;
    std::array<float, kBinsPerBlock> highs;
    // Each channel gets its own object, with the same time and the same bin range.
    for (int32_t ch = 0; ch < loopOverview.channels(); ++ch) {
        for (int32_t i = 0; i < run.count; ++i) {
            const LoopOverview::Bin bin = loopOverview.bin(ch, run.first + i);
            lows[static_cast<size_t>(i)] = bin.low;
            highs[static_cast<size_t>(i)] = bin.high;
        }
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time(&forge, time);
        lv2_atom_forge_object(&forge, &object, 0, u.overviewType);
        lv2_atom_forge_key(&forge, u.channel);
        lv2_atom_forge_int(&forge, ch);
        lv2_atom_forge_key(&forge, u.firstBin);
        lv2_atom_forge_int(&forge, run.first);
        const auto count = static_cast<uint32_t>(run.count);
        lv2_atom_forge_key(&forge, u.lows);
        lv2_atom_forge_vector(&forge, sizeof(float), u.atomFloat, count, lows.data());
        lv2_atom_forge_key(&forge, u.highs);
        lv2_atom_forge_vector(&forge, sizeof(float), u.atomFloat, count, highs.data());
        lv2_atom_forge_pop(&forge, &object);
    }
}

}  // namespace kestrune::lv2
