/*
 * Points stdout at stderr while the guard lives and restores it afterwards.
 */
#include "host/cli/stdout_guard.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace kestrune {

StdoutGuard::StdoutGuard() {
    // Flushed first, so text already buffered for stdout reaches stdout, not stderr.
    std::cout.flush();
    std::fflush(stdout);
    savedStdout = dup(STDOUT_FILENO);
    if (savedStdout >= 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
    }
}

StdoutGuard::~StdoutGuard() {
    std::cout.flush();
    std::fflush(stdout);
    if (savedStdout >= 0) {
        dup2(savedStdout, STDOUT_FILENO);
        close(savedStdout);
    }
}

}  // namespace kestrune
