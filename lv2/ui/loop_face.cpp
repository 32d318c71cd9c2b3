/*
 * Runs the face as an LV2 UI: it opens the window in the host's parent, reads the plug-in's
 * reports into the face state and sends commands and control values back through the writer. Port
 * and window events only mark the face dirty; idle() dispatches window events, repeats the
 * overview request while no state report has come, and repaints if anything changed.
 */
#include "lv2/ui/loop_face.h"

#include <lv2/core/lv2_util.h>

#include <cstring>

#include "lv2/ui/face_painter.h"

namespace kestrune::lv2::ui {

namespace {

// How often a face that hears no state report asks again for the overview: the plug-in may not
// have been running when it first asked.
constexpr std::chrono::milliseconds kRequestInterval{1000};

}  // namespace

std::unique_ptr<LoopFace> LoopFace::open(LV2UI_Write_Function write, LV2UI_Controller controller,
                                         const LV2_Feature* const* features) {
    const auto* map = static_cast<LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map));
    // The map is the one feature required; parent and resize may be absent.
    if (!map) {
        return nullptr;
    }
    const auto parent = reinterpret_cast<Window>(lv2_features_data(features, LV2_UI__parent));
    const auto* hostResize =
        static_cast<LV2UI_Resize*>(lv2_features_data(features, LV2_UI__resize));
    auto face = std::make_unique<LoopFace>(*map, write, controller, parent, hostResize);
    // A window that failed to open gives null, and the face is destroyed with it.
    if (!face->window_.isOpen()) {
        return nullptr;
    }
    return face;
}

LoopFace::LoopFace(const LV2_URID_Map& map, LV2UI_Write_Function write, LV2UI_Controller controller,
                   Window parent, const LV2UI_Resize* hostResize)
    : urids_(map), reader_(urids_), writer_(write, controller, urids_),
      window_(parent, kPreferredWidth, kPreferredHeight, "Kestrune Loop"),
      layout_(layoutFace(kPreferredWidth, kPreferredHeight)) {
    if (hostResize && hostResize->ui_resize) {
        hostResize->ui_resize(hostResize->handle, kPreferredWidth, kPreferredHeight);
    }
    // The first overview request; idle() repeats it every second until a state report is heard.
    writer_.requestOverview();
    lastRequest_ = std::chrono::steady_clock::now();
}

LV2UI_Widget LoopFace::widget() const {
    return reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(window_.id()));
}

void LoopFace::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (format == 0) {
        Control control;
        // A control value must be for one of the three control ports and exactly a float's size;
        // memcpy reads it without assuming the buffer's alignment.
        if (size == sizeof(float) && buffer && controlOfPort(port, control)) {
            float value;
            std::memcpy(&value, buffer, sizeof value);
            state_.controls[static_cast<size_t>(control)] = value;
            dirty_ = true;
        }
        return;
    }
    if (format == urids_.atomEventTransfer) {
        const ReportKind kind = reader_.read(buffer, size, state_);
        // Latches once any state report arrives, which ends the retries for good.
        heardState_ = heardState_ || kind == ReportKind::state;
        dirty_ = dirty_ || kind != ReportKind::none;
    }
}

int LoopFace::idle() {
    const bool open = window_.dispatch(*this);
    askForOverviewIfUnheard();
    if (dirty_) {
        redraw();
    }
    // Nonzero tells the host, through LV2's idle interface, that the UI has closed.
    return open ? 0 : 1;
}

int LoopFace::show() {
    window_.show();
    dirty_ = true;
    return 0;
}

int LoopFace::hide() {
    window_.hide();
    return 0;
}

int LoopFace::resize(int width, int height) {
    window_.resize(width, height);
    return 0;
}

void LoopFace::askForOverviewIfUnheard() {
    if (heardState_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - lastRequest_ >= kRequestInterval) {
        writer_.requestOverview();
        lastRequest_ = now;
    }
}

void LoopFace::redraw() {
    dirty_ = false;
    // The held button comes from FaceInput, so it shows pressed until release.
    window_.draw([this](cairo_t* cr) { paintFace(cr, layout_, state_, input_.pressedButton()); });
}

void LoopFace::resized(int width, int height) {
    layout_ = layoutFace(width, height);
    dirty_ = true;
}

void LoopFace::exposed() { dirty_ = true; }

void LoopFace::pressed(int x, int y, unsigned button) {
    constexpr unsigned kLeft = 1, kWheelUp = 4, kWheelDown = 5;
    // X11 numbers the pointer buttons: 1 is left, 4 and 5 the wheel up and down, each click one
    // step.
    if (button == kLeft) {
        act(input_.press(layout_, x, y));
        // Always repaints, so a pressed button shows at once.
        dirty_ = true;
    } else if (button == kWheelUp || button == kWheelDown) {
        act(input_.scroll(layout_, state_, x, y, button == kWheelUp ? 1 : -1));
    }
}

void LoopFace::released() {
    input_.release();
    dirty_ = true;
}

void LoopFace::moved(int x, int /*y*/) { act(input_.motion(layout_, x)); }

void LoopFace::typed(char key) { act(FaceInput::key(key)); }

void LoopFace::act(const FaceAction& action) {
    if (action.command) {
        // A command reaches the plug-in as the note-on of its table entry.
        writer_.sendNoteOn(kLoopCommands[static_cast<size_t>(*action.command)].note);
    }
    if (action.control) {
        // Shown at once; the host's port event confirms it.
        state_.controls[static_cast<size_t>(*action.control)] = action.value;
        writer_.setControl(*action.control, action.value);
        dirty_ = true;
    }
}

}  // namespace kestrune::lv2::ui
