/*
 * Builds the user-facing text of the live host: a one-line status, the list of connections, and
 * the reports of what the JACK callbacks counted. LiveReporter keeps its own copy of each counter
 * as it last reported it. `hasNews` compares the copies with the counters, and `report` prints
 * each difference and updates its copy. `summarise` prints the closing totals and takes the period
 * from the rate and size that `report` last recorded.
 */
#include "host/live/live_report.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "host/plugin/plugin.h"

namespace kestrune {

std::string statusLine(const Plugin& plugin, const LiveClient& live) {
    std::ostringstream line;
    line << plugin.path().filename().string() << " live on JACK as '" << live.name()
         << "': " << live.counters().sampleRate.load() << " Hz, "
         << live.counters().bufferSize.load() << " frames; ports";
    for (const std::string& port : live.portNames()) {
        line << ' ' << port;
    }
    line << " (Ctrl-C stops)";
    return line.str();
}

void reportConnections(const PhysicalConnections& connections) {
    for (const std::string& made : connections.made) {
        std::cerr << "kestrune: connected " << made << "\n";
    }
    for (const std::string& missing : connections.missing) {
        std::cerr << "kestrune: --connect: " << missing << "\n";
    }
}

// Rate and size start from the counters, so the first report does not announce them as changes.
// The xrun, drop and miss copies start at zero, so anything counted before construction shows up
// in the first report.
LiveReporter::LiveReporter(const LiveCounters& counters)
    : counts(counters), sampleRate(counters.sampleRate.load()),
      bufferSize(counters.bufferSize.load()) {}

// Compares the same five figures that `report` prints. The timing counters are not compared, so
// they never count as news.
bool LiveReporter::hasNews() const {
    return counts.xruns.load() != xruns || counts.droppedEvents.load() != dropped ||
           counts.missedFrames.load() != missed || counts.sampleRate.load() != sampleRate ||
           counts.bufferSize.load() != bufferSize;
}

void LiveReporter::report() {
    reportXruns();
    reportDroppedEvents();
    reportMissedFrames();
    reportChange(sampleRate, counts.sampleRate.load(), "sample rate", "Hz");
    reportChange(bufferSize, counts.bufferSize.load(), "buffer size", "frames");
}

void LiveReporter::summarise() const {
    const uint64_t blocks = counts.blocks.load();
    // Period in microseconds: 64 frames at 48000 Hz gives 1e6 * 64 / 48000 = 1333.3 us. The max
    // with 1 keeps an unset rate of 0 from dividing by zero.
    const double period = 1e6 * bufferSize / std::max<uint32_t>(sampleRate, 1);
    const double longest = static_cast<double>(counts.longestNanoseconds.load()) / 1e3;
    // Nanoseconds are turned into microseconds and then averaged over the blocks. The mean is 0.0
    // when no block ran.
    const double mean = blocks > 0 ? static_cast<double>(counts.totalNanoseconds.load()) / 1e3 /
                                         static_cast<double>(blocks)
                                   : 0.0;
    const double median = static_cast<double>(counts.durations.median()) / 1e3;
    char text[256];
    std::snprintf(text, sizeof text,
                  "kestrune: stopped after %llu blocks; process call %.1f us at most, %.2f us on "
                  "average, %.2f us median, of %.1f us per block; %llu xruns; %llu frames missed",
                  static_cast<unsigned long long>(blocks), longest, mean, median, period,
                  static_cast<unsigned long long>(counts.xruns.load()),
                  static_cast<unsigned long long>(counts.missedFrames.load()));
    std::cerr << text << "\n";
}

void LiveReporter::reportXruns() {
    const uint64_t now = counts.xruns.load();
    if (now == xruns) {
        return;
    }
    // Counts are reported as differences since the last report. With 3 seen before and 5 now, the
    // line reads "2 xruns (5 so far)".
    const uint64_t fresh = now - xruns;
    std::cerr << "kestrune: JACK reported "
              << (fresh == 1 ? std::string("an xrun") : std::to_string(fresh) + " xruns") << " ("
              << now << " so far)\n";
    xruns = now;
}

void LiveReporter::reportDroppedEvents() {
    const uint64_t now = counts.droppedEvents.load();
    if (now != dropped) {
        // The limit named is the default capacity, which is the one `LiveClient` gets unless its
        // processor was built with another.
        std::cerr << "kestrune: " << now - dropped << " MIDI events dropped (more than "
                  << LiveProcessor::kDefaultEventCapacity << " in one block)\n";
        dropped = now;
    }
}

void LiveReporter::reportMissedFrames() {
    const uint64_t now = counts.missedFrames.load();
    if (now != missed) {
        std::cerr << "kestrune: JACK ran " << now - missed
                  << " frames without this client; the loop fell behind by as much (" << now
                  << " so far)\n";
        missed = now;
    }
}

// `seen` is updated through the reference, so a change is printed once.
void LiveReporter::reportChange(uint32_t& seen, uint32_t now, const char* what, const char* unit) {
    if (now != seen) {
        std::cerr << "kestrune: JACK " << what << " now " << now << " " << unit << "\n";
        seen = now;
    }
}

}  // namespace kestrune
