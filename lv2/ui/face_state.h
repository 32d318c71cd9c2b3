// What the face shows: the loop as the plug-in last reported it, its waveform overview and the
// three controls as the host last set them. Filled by ReportReader and port events, read by the
// painter; no LV2, X11 or cairo types.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "lv2/report_protocol.h"

namespace kestrune::lv2::ui {

// One state report.
using LoopStatus = report::State;

// The lowest and highest sample of each bin of one channel.
struct ChannelOverview {
    std::array<float, report::kOverviewBins> lows{};
    std::array<float, report::kOverviewBins> highs{};
};

enum class Control : uint8_t { feedback, loopMix, dryMix };
inline constexpr int kControls = 3;

struct FaceState {
    bool statusKnown = false;  // false until the first state report arrives
    LoopStatus status;
    std::array<ChannelOverview, 2> overview{};
    std::array<float, kControls> controls{0.95f, 1.0f, 0.0f};  // the ports' defaults

    float control(Control which) const { return controls[static_cast<std::size_t>(which)]; }
    // Where the play head and the marker sit, 0 to 1 of the loop (the marker may lie past it).
    double positionFraction() const;
    double markerFraction() const;
};

// The control port of each control, and the control of a port (if it is one).
uint32_t controlPort(Control which);
bool controlOfPort(uint32_t port, Control& which);

}  // namespace kestrune::lv2::ui
