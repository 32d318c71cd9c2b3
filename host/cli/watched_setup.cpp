#include "host/cli/watched_setup.h"

#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "host/common/stop_signals.h"

namespace kestrune {

namespace {

// How often the watchdog looks at the call watch; a stop signal wakes it at once.
constexpr std::chrono::milliseconds kWatchInterval{50};

// As for a plug-in that crashes or will not load.
constexpr int kPluginFailed = 2;

[[noreturn]] void endWith(const std::string& line, int status) {
    const std::string text = "kestrune: " + line + "\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    _exit(status);
}

}  // namespace

std::unique_ptr<Plugin> setUpWatched(const PluginSetup& setup, TimeLimit limit,
                                     const StopSignals& signals) {
    CallWatch watch;
    std::atomic<bool> finished{false};
    watchCallsIn(&watch);
    std::thread watchdog([&] {
        while (!finished.load()) {
            if (const int signal = signals.wait(kWatchInterval); signal != 0) {
                // Stopping is what the user asked for, as at any later point of `live`.
                endWith(std::string("stopped by ") + signalName(signal) + " while loading " +
                            setup.plugin,
                        0);
            }
            if (auto overdue = overdueCall(watch, limit)) {
                endWith(setup.plugin + " " + *overdue, kPluginFailed);
            }
        }
    });
    const auto stopWatching = [&] {
        finished.store(true);
        watchdog.join();
        watchCallsIn(nullptr);
    };
    try {
        std::unique_ptr<Plugin> plugin = setUpPlugin(setup);
        stopWatching();
        return plugin;
    } catch (...) {
        stopWatching();
        throw;
    }
}

}  // namespace kestrune
