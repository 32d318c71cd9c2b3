// Keeps standard output clean while a plug-in is loaded: whatever the plug-in prints goes to
// stderr, so that stdout carries only what the command writes there: the JSON of `info --json`
// and `list --json`, or the audio of `render -o -`, which OutputTarget writes through its own copy
// of stdout's descriptor, taken before the guard.
#pragma once

#include <string>

namespace kestrune {

class StdoutGuard {
public:
    StdoutGuard();
    ~StdoutGuard();
    StdoutGuard(const StdoutGuard&) = delete;
    StdoutGuard& operator=(const StdoutGuard&) = delete;

private:
    int savedStdout;
};

}  // namespace kestrune
