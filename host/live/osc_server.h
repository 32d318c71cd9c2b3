// An OSC server on a UDP port (liblo) that plays the looper's commands, sets parameters and
// answers status queries, on a thread of its own. Its commands reach the audio thread through a
// queue of their own. The address space is exact (no wildcards):
//
//   /kestrune/<command>         a loop command by its name ("record", "add-reverse"), with no
//                               argument or one number: non-zero runs it, 0 (a button let go)
//                               does nothing
//   /kestrune/sustain V         the pedal: non-zero down, 0 up
//   /kestrune/loop-length N     a new loop of N seconds (0 to 127, as the controller)
//   /kestrune/set NAME V        parameter NAME ("feedback", "loop-mix", "dry-mix") to V, 0 to 1
//   /kestrune/status [PORT]     answered with /kestrune/status and the status, to the sender's
//                               address and port, or to PORT on the sender's host
//
// Anything else (an unknown address, wrong or missing arguments, a value out of range, a packet
// that is no OSC message at all) is counted as ignored and changes nothing. Every message that
// arrives is counted once: received = handled + ignored.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "host/live/command_queue.h"
#include "host/live/status_view.h"
#include "host/live/wake_pipe.h"

namespace kestrune {

struct OscCounts {
    uint64_t handled = 0;
    uint64_t ignored = 0;
    uint64_t received() const { return handled + ignored; }
};

class OscServer {
public:
    // Opens the port (0: any free one) and starts serving; a port that cannot be opened is a
    // HostError.
    OscServer(int port, CommandQueue& queue, const StatusReader& status);
    // Stops and joins the thread, closes the port.
    ~OscServer();
    OscServer(const OscServer&) = delete;
    OscServer& operator=(const OscServer&) = delete;

    int port() const { return portNumber; }
    OscCounts counts() const;

private:
    struct Server;
    void serve();

    WakePipe stopping;
    std::unique_ptr<Server> server;
    int portNumber = 0;
    std::thread thread;
};

}  // namespace kestrune
