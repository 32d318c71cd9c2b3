// What the plug-in tells of its loop: state reports and the waveform overview on the notify port
// (as lv2/report_protocol.h describes them), the state on the control outputs, and the picture
// for the host's mixer strip. run() hands it each block's input and each stretch the loop wrote;
// after the block it writes what is due, all of it in a small, bounded amount of work: no
// allocation, no lock, no I/O.
//
// Reports: the state at once when it changed (length, channels, marker, direction, speed,
// recording), otherwise about 30 times a second, with the position and the peak levels since the
// last one. The overview: the bins recording touched, with each state report; the whole overview
// after a command that rewrote the loop or when a UI asks for it; each block rescans at most
// kRescanBudget samples and sends at most kBinsPerBlock bins, and never more than the port holds.
#pragma once

#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "loop/loop_overview.h"
#include "loop/looper.h"
#include "loop/vector_width.h"
#include "lv2/inline_display.h"
#include "lv2/ports.h"
#include "lv2/report_urids.h"

namespace kestrune::lv2 {

// Bytes on the notify port, events padded to 8 bytes as the forge writes them: the sequence's
// header; a state report (time and object header, ten properties of 24 bytes); an overview
// report of `bins` bins of one channel (two Int properties, two vectors of floats).
namespace notify_size {
inline constexpr uint32_t kSequenceHeader = 16;
inline constexpr uint32_t kStateReport = 24 + 10 * 24;
constexpr uint32_t overviewReport(uint32_t bins) {
    return 24 + 2 * 24 + 2 * (24 + (4 * bins + 7) / 8 * 8);
}
}  // namespace notify_size

class LoopReporter {
public:
    static constexpr int32_t kRescanBudget = 16384;
    static constexpr int32_t kBinsPerBlock = 128;
    static constexpr uint32_t kReportsPerSecond = 30;
    static constexpr uint32_t kSequenceHeaderSize = notify_size::kSequenceHeader;
    static constexpr uint32_t kStateReportSize = notify_size::kStateReport;
    // The most one block writes, within what the port declares as its minimum size
    // (rsz:minimumSize in kestrune.ttl); less when the host's buffer is smaller.
    static constexpr uint32_t kMostPerBlock =
        notify_size::kSequenceHeader + notify_size::kStateReport +
        2 * notify_size::overviewReport(static_cast<uint32_t>(kBinsPerBlock));
    static constexpr uint32_t kDeclaredNotifySize = 4096;
    static_assert(kMostPerBlock <= kDeclaredNotifySize);

    // `map` may be null: then nothing goes to the notify port.
    LoopReporter(const LV2_URID_Map* map, uint32_t sampleRate, const InlineDisplayQueueDraw* draw);

    void connectNotify(void* data) { notify = static_cast<LV2_Atom_Sequence*>(data); }
    void connectStateOutput(ports::StateOutput which, float* data) {
        stateOutputs[static_cast<size_t>(which)] = data;
        stateOutputsStale = true;
        anyStateOutput = std::any_of(stateOutputs.begin(), stateOutputs.end(),
                                     [](const float* output) { return output != nullptr; });
    }
    // Whether the overview is kept: for the notify port or the mixer-strip picture.
    bool tracksOverview() const { return notify != nullptr || display; }
    LoopOverview& overview() { return loopOverview; }

    // The URIDs of the events a UI sends on the MIDI input (none without a URI map).
    LV2_URID objectType() const { return urids ? urids->atomObject : 0; }
    LV2_URID overviewRequestType() const { return urids ? urids->overviewRequestType : 0; }

    // Before the block: the peak level of its input.
    void takeInput(const float* const* inputs, int32_t channels, int32_t frames) {
        if (notify != nullptr) {
            takeInputPeak(inputs, channels, frames);
        }
    }
    // A command rewrote the loop, or a new loop was installed: the whole overview again.
    void loopRewritten(const Looper& looper);
    // A UI asked for the whole overview and the state.
    void overviewRequested();
    // A block that played nothing: an empty sequence on the notify port.
    void nothingPlayed();
    // After the block: the control outputs, the reports due, the picture's redraw.
    void afterBlock(const Looper& looper, uint32_t frames) {
        if (anyStateOutput || tracksOverview()) {
            report(looper, frames);
        }
    }

    InlineDisplay* inlineDisplay() { return display ? &*display : nullptr; }

private:
    // A state report as it lies in the sequence, made once with its keys and types and written
    // with its values in one piece: the ten forge calls cost more than the rest of a report.
    template <typename Body>
    struct alignas(8) Property {
        LV2_Atom_Property_Body head;
        Body value;
    };
    struct StateEvent {
        int64_t time;
        LV2_Atom atom;
        LV2_Atom_Object_Body object;
        Property<int64_t> length;
        Property<float> seconds;
        Property<int32_t> channels;
        Property<int64_t> position;
        Property<int64_t> marker;
        Property<int32_t> reverse;
        Property<int32_t> halfSpeed;
        Property<int32_t> recording;
        Property<float> inputPeak;
        Property<float> loopPeak;
    };
    static_assert(sizeof(StateEvent) == notify_size::kStateReport);
    void prepareStateEvent();

    // What a state report is sent at once for when it changes.
    struct Shape {
        int32_t slots = -1;
        int32_t channels = 0;
        int32_t marker = 0;
        bool reverse = false;
        bool halfSpeed = false;
        bool recording = false;
        bool operator==(const Shape&) const = default;
    };

    void takeInputPeak(const float* const* inputs, int32_t channels, int32_t frames);
    void report(const Looper& looper, uint32_t frames);
    void writeStateOutputs(const Looper& looper, bool reshaped);
    void writeEmptySequence();
    void tick(const Looper& looper);
    void writeReports(const Looper& looper, uint32_t frames);
    void writeState(const Looper& looper, int64_t time);
    void writeOverview(LoopOverview::BinRun run, int64_t time);
    uint32_t room() const { return static_cast<uint32_t>(forge.size - forge.offset); }

    std::optional<ReportUrids> urids;
    StateEvent stateEvent{};
    LV2_Atom_Forge forge{};
    LV2_Atom_Sequence* notify = nullptr;
    std::array<float*, ports::kStateOutputs> stateOutputs{};
    bool anyStateOutput = false;
    bool stateOutputsStale = true;  // an output connected since the values were last written
    std::optional<InlineDisplay> display;
    const InlineDisplayQueueDraw* queueDraw = nullptr;
    LoopOverview loopOverview;

    uint32_t framesPerTick;
    uint32_t sinceTick = 0;
    int64_t sinceReport = 0;
    bool stateDue = true;
    bool overviewChanged = false;  // bins rescanned since the picture was last published
    Shape seen;
    int32_t reportedPosition = 0;
    float inputPeak = 0.0f;
    float loopPeak = 0.0f;
    // Whether the input's peak is found eight samples a vector (vector_width.h).
    bool wideKernels = wideVectors();
};

}  // namespace kestrune::lv2
