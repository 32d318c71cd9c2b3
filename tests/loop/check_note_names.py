#!/usr/bin/env python3
"""check_note_names.py FILE: the installed .midnam file is an XML MIDINameDocument that names
the looper's ten command notes and its two controllers, on every MIDI channel, in the shape that
hosts read (a channel name set that uses one note list and one controller list)."""
import sys
import xml.etree.ElementTree as ElementTree

COMMAND_NOTES = {36, 48, 55, 67, 72, 75, 82, 84, 87, 91}
CONTROLLERS = {64, 127}


def fail(message):
    sys.exit(f"{sys.argv[1]}: {message}")


def main():
    try:
        root = ElementTree.parse(sys.argv[1]).getroot()
    except ElementTree.ParseError as error:
        fail(f"not XML: {error}")
    if root.tag != "MIDINameDocument":
        fail(f"the root is <{root.tag}>")
    device = root.find("MasterDeviceNames")
    if device is None or not device.findtext("Manufacturer") or not device.findtext("Model"):
        fail("no MasterDeviceNames with a Manufacturer and a Model")

    notes = {int(note.get("Number")): note.get("Name") for note in device.iter("Note")}
    if set(notes) != COMMAND_NOTES or not all(notes.values()):
        fail(f"the named notes are {sorted(notes)}, not the commands' {sorted(COMMAND_NOTES)}")
    if len(set(notes.values())) != len(notes):
        fail("two notes share a name")
    controls = {int(control.get("Number")): control.get("Name") for control in device.iter("Control")}
    if set(controls) != CONTROLLERS or not all(controls.values()):
        fail(f"the named controllers are {sorted(controls)}")

    name_set = device.find("ChannelNameSet")
    note_list = device.find("NoteNameList").get("Name")
    control_list = device.find("ControlNameList").get("Name")
    if name_set.find("UsesNoteNameList").get("Name") != note_list:
        fail("the channel name set does not use the note list")
    if name_set.find("UsesControlNameList").get("Name") != control_list:
        fail("the channel name set does not use the controller list")
    assigned = {int(a.get("Channel")) for a in device.iter("ChannelNameSetAssign")
                if a.get("NameSet") == name_set.get("Name")}
    if assigned != set(range(1, 17)):
        fail(f"the names hold on channels {sorted(assigned)}, not on all sixteen")
    print(f"{len(notes)} command notes and {len(controls)} controllers named on 16 channels")


if __name__ == "__main__":
    main()
