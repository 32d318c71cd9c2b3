/*
 * Packs the face's outgoing messages and hands each to the host's write function; every method
 * returns without sending when no write function was given. Control values go as a bare float with
 * format 0 to the port controlPort picks, while command notes and the overview request go as atoms
 * into midi_in with the event-transfer format.
 */
#include "lv2/ui/port_writer.h"

#include "loop/command_table.h"
#include "lv2/ports.h"

namespace kestrune::lv2::ui {

namespace {

// The atom header sits directly before the three MIDI bytes, so one pointer covers both; the size
// written is the header plus 3, not sizeof(MidiAtom), so trailing padding is not counted.
struct MidiAtom {
    LV2_Atom atom;
    uint8_t message[3];
};

}  // namespace

void PortWriter::setControl(Control which, float value) const {
    if (write_) {
        write_(controller_, controlPort(which), sizeof(float), 0, &value);
    }
}

void PortWriter::sendNoteOn(uint8_t note) const {
    if (!write_) {
        return;
    }
    const MidiAtom event{{3, urids_.midiEvent},
                         {static_cast<uint8_t>(looper_midi::kNoteOn), note, kCommandVelocity}};
    write_(controller_, ports::kMidiIn, sizeof(LV2_Atom) + 3, urids_.atomEventTransfer, &event);
}

void PortWriter::requestOverview() const {
    if (!write_) {
        return;
    }
    // The object's body holds only an id of 0 and the request otype, with no properties.
    const LV2_Atom_Object request{{sizeof(LV2_Atom_Object_Body), urids_.atomObject},
                                  {0, urids_.overviewRequestType}};
    write_(controller_, ports::kMidiIn, sizeof(request), urids_.atomEventTransfer, &request);
}

}  // namespace kestrune::lv2::ui
