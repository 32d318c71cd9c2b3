// Ways a command ends other than with a HostError, told to the command line by exception:
// a stop signal (SIGINT, SIGTERM, SIGHUP), and a failure that has already been reported (by a
// child process, on the same stderr) and only needs its exit status passed on.
#pragma once

#include <exception>

namespace kestrune {

class Interrupted : public std::exception {
public:
    explicit Interrupted(int stopSignal) : stop(stopSignal) {}
    int signal() const { return stop; }
    const char* what() const noexcept override { return "stopped by a signal"; }

private:
    int stop;
};

class AlreadyReported : public std::exception {
public:
    explicit AlreadyReported(int exitStatus) : exit(exitStatus) {}
    int status() const { return exit; }
    const char* what() const noexcept override { return "reported already"; }

private:
    int exit;
};

}  // namespace kestrune
