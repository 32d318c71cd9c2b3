// Standard input as a keyboard for the length of a run: keys arrive one at a time and are not
// echoed, while Ctrl-C still stops the program. Only on a terminal of which this program is in
// the foreground (a program started with `&` leaves it alone). The settings it found are put back
// when it goes away, and also when the program dies of a fault (a crashing plug-in): a handler
// for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT restores them and passes the signal on.
#pragma once

namespace kestrune {

class KeyboardMode {
public:
    KeyboardMode();
    ~KeyboardMode();
    KeyboardMode(const KeyboardMode&) = delete;
    KeyboardMode& operator=(const KeyboardMode&) = delete;

    // Whether standard input now gives keys.
    bool active() const { return taken; }

private:
    bool taken = false;
};

}  // namespace kestrune
