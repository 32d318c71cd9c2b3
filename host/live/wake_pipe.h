// A pipe that one thread writes a byte into to wake another that polls it beside its own
// descriptor (the key reader beside the terminal, the OSC server beside its socket): such a
// thread can wait without a timeout, so it wakes only when there is something to do.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace kestrune {

class WakePipe {
public:
    WakePipe() {
        if (pipe2(ends, O_CLOEXEC) != 0) {
            ends[0] = ends[1] = -1;
        }
    }
    ~WakePipe() {
        for (const int descriptor : ends) {
            if (descriptor >= 0) {
                close(descriptor);
            }
        }
    }
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    // False when the system had no pipe to give.
    bool valid() const { return ends[0] >= 0; }
    // What the waiting thread polls for reading.
    int descriptor() const { return ends[0]; }
    void wake() const {
        const char byte = 1;
        [[maybe_unused]] const ssize_t ignored = write(ends[1], &byte, 1);
    }

private:
    int ends[2] = {-1, -1};
};

}  // namespace kestrune
