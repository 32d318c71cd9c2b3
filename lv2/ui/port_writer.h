// What the face sends to the plug-in, always through the host's write function: control values,
// command notes into midi_in (so a button can do nothing a MIDI note cannot) and the request for
// the whole overview.
#pragma once

#include <lv2/ui/ui.h>

#include <cstdint>

#include "lv2/ui/face_state.h"
#include "lv2/ui/ui_urids.h"

namespace kestrune::lv2::ui {

class PortWriter {
public:
    PortWriter(LV2UI_Write_Function write, LV2UI_Controller controller, const UiUrids& urids)
        : write_(write), controller_(controller), urids_(urids) {}

    void setControl(Control which, float value) const;
    // A note-on at kCommandVelocity on MIDI channel 1.
    void sendNoteOn(uint8_t note) const;
    void requestOverview() const;

private:
    LV2UI_Write_Function write_;
    LV2UI_Controller controller_;
    const UiUrids& urids_;
};

}  // namespace kestrune::lv2::ui
