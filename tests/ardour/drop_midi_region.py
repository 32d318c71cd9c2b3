"""Takes the MIDI region off the track "Loop" of a saved session, so that the session plays with
no commands: the looper then plays whatever loop the session restored into it.

usage: drop_midi_region.py SESSION_DIR SESSION_NAME
"""

import sys
import xml.etree.ElementTree as ET
from pathlib import Path

from add_regions import playlist_of, route


def main():
    xml_path = Path(sys.argv[1]) / f"{sys.argv[2]}.ardour"
    tree = ET.parse(xml_path)
    playlist = playlist_of(tree.getroot(), route(tree.getroot(), "Loop"))
    regions = playlist.findall("Region")
    if not regions:
        raise SystemExit(f"{xml_path}: the track Loop has no region to take off")
    for region in regions:
        playlist.remove(region)
    tree.write(xml_path, encoding="UTF-8", xml_declaration=True)


if __name__ == "__main__":
    main()
