// write_note_names FILE: writes the looper's command names as a .midnam document, the file that
// is installed for hosts that read note names from their own folder.
#include <cstdio>
#include <fstream>
#include <string>

#include "loop/command_note_names.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: write_note_names FILE\n", stderr);
        return 2;
    }
    const std::string document = kestrune::commandNoteNames();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << document;
    out.close();
    if (!out) {
        std::fprintf(stderr, "write_note_names: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
