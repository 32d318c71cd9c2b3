/*
 * Turns the reported frame counts into fractions of the loop for the painter, and maps each
 * control to its port and back.
 */
#include "lv2/ui/face_state.h"

#include "lv2/ports.h"

namespace kestrune::lv2::ui {

namespace {

double fractionOfLoop(int64_t frame, int64_t length) {
    // An empty loop gives 0 instead of dividing by zero; nothing clamps, so a marker at 1.5 times
    // the length gives 1.5.
    if (length <= 0) {
        return 0;
    }
    return static_cast<double>(frame) / static_cast<double>(length);
}

}  // namespace

double FaceState::positionFraction() const {
    return fractionOfLoop(status.position, status.length);
}

double FaceState::markerFraction() const { return fractionOfLoop(status.marker, status.length); }

uint32_t controlPort(Control which) {
    switch (which) {
    case Control::feedback: return ports::kFeedback;
    case Control::loopMix: return ports::kLoopMix;
    case Control::dryMix: return ports::kDryMix;
    }
    return ports::kFeedback;
}

bool controlOfPort(uint32_t port, Control& which) {
    for (Control control : {Control::feedback, Control::loopMix, Control::dryMix}) {
        if (controlPort(control) == port) {
            which = control;
            return true;
        }
    }
    return false;
}

}  // namespace kestrune::lv2::ui
