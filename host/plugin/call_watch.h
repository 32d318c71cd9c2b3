// Watches how long the plug-in takes to answer each call the host makes into it, so that a
// plug-in that hangs can be stopped after a time limit instead of holding kestrune forever.
//
// A WatchedCall marks one call (loading the library, the entry point, a dispatcher opcode, an
// audio call) in the process's CallWatch, when one is watching: what the call is and since when
// it runs. The watcher (the parent of a child process, or a thread of the same process) reads
// both and gives up on the plug-in once a call runs past the limit. For a child process the
// record lives in memory it shares with its parent (see sharedCallWatch), and what it names are
// string literals, valid in a forked child and its parent alike.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace kestrune {

struct CallWatch {
    // "answer effOpen", "return from processReplacing": what the plug-in has not yet done.
    std::atomic<const char*> activity{nullptr};
    // When the call began (CLOCK_MONOTONIC, in nanoseconds); 0 outside any call.
    std::atomic<int64_t> since{0};

    void reset();
};

inline constexpr double kDefaultTimeLimitSeconds = 10.0;

// How long a call may take; 0 seconds for no limit.
struct TimeLimit {
    double seconds = kDefaultTimeLimitSeconds;

    bool unlimited() const { return !(seconds > 0.0); }
    // "10 s", "0.5 s".
    std::string text() const;
};

// One CallWatch per process in memory that a forked child shares with its parent; made at the
// first call, which must come before the fork.
CallWatch& sharedCallWatch();

// The watch that WatchedCall marks in, or none. Set by whoever watches.
void watchCallsIn(CallWatch* watch);

int64_t monotonicNanoseconds();

// The call the watch shows running past the limit: "did not answer effOpen within 10 s".
std::optional<std::string> overdueCall(const CallWatch& watch, TimeLimit limit);

// Marks one call into the plug-in for its lifetime. Calls within a call (a plug-in's entry that
// answers through the host callback) keep the outer one.
class WatchedCall {
public:
    explicit WatchedCall(const char* activity);
    ~WatchedCall();
    WatchedCall(const WatchedCall&) = delete;
    WatchedCall& operator=(const WatchedCall&) = delete;

private:
    CallWatch* watch;
};

// "answer effOpen", "answer effGetParamName", ...: a literal for every dispatcher opcode.
const char* dispatcherActivity(int32_t opcode);

}  // namespace kestrune
