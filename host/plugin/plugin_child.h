// Runs a plug-in in a child process, as hosts' plug-in scanners do, so that a plug-in that
// crashes, aborts or ends the program cannot take kestrune with it. The child does the whole job
// (load, query or render, write, close) and tells the parent through a pipe what it is doing and,
// where asked, a result; the parent waits, and watches for stop signals meanwhile (a
// StopSignalHandlers must be alive), and for a call into the plug-in that runs past the time
// limit (see call_watch.h). Forking costs a millisecond; the work runs at full speed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "host/plugin/call_watch.h"

namespace kestrune {

enum class PluginPhase : unsigned char { starting, loading, querying, rendering, closing };

// "while loading", "while answering a query", ...
const char* phaseWords(PluginPhase phase);

// The child's end of the pipe.
class ChildReport {
public:
    explicit ChildReport(int descriptor) : pipe(descriptor) {}

    void phase(PluginPhase now);
    void result(const std::string& text);
    void done();

private:
    void send(char kind, const std::string& bytes);

    int pipe;
};

struct ChildOutcome {
    enum class End { finished, crashed, exitedEarly, hung };
    End end = End::finished;
    int status = 0;  // the exit status, or the signal that ended the child
    PluginPhase phase = PluginPhase::starting;
    std::string result;
    std::string overdue;  // for a child that hung: "did not answer effOpen within 10 s"

    // For a child that did not finish: "crashed (signal 11, Segmentation fault) while rendering",
    // "ended the program (exit status 0) while loading", "did not answer effOpen within 10 s".
    std::string problem() const;
};

// Runs `work` in a child process. It returns the child's exit status, having reported any
// failure itself on stderr. A stop signal kills the child and throws Interrupted; a call into the
// plug-in that runs past `limit` (0 s: none) kills it too, and the outcome says which call.
ChildOutcome runInChild(const std::function<int(ChildReport&)>& work, TimeLimit limit);

// The same for a command on one plug-in: answers the result; a child that failed (its message
// already on stderr) throws AlreadyReported; one that crashed, ended early or hung, a HostError
// "PLUGIN crashed (...) while ...", "PLUGIN did not answer effOpen within 10 s".
std::string runPluginChild(const std::filesystem::path& plugin,
                           const std::function<int(ChildReport&)>& work, TimeLimit limit);

}  // namespace kestrune
