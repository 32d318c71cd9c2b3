#include "host/cli/live_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/audio_file_writer.h"
#include "host/audio/output_path_checks.h"
#include "host/audio/output_target.h"
#include "host/cli/live_command.h"
#include "host/common/host_error.h"
#include "host/live/key_map.h"
#include "host/live/key_reader.h"
#include "host/live/live_client.h"
#include "host/live/live_report.h"
#include "host/live/osc_server.h"
#include "host/live/status_line.h"
#include "host/live/status_view.h"
#include "host/live/take_recorder.h"
#include "host/live/terminal_mode.h"
#include "host/plugin/plugin.h"

namespace kestrune {

namespace {

// How often the main thread looks for news to report (a stop signal wakes it at once). Each look
// costs a switch of threads, about 30 us on a small virtual machine: ten a second made an idle
// kestrune cost a tenth more CPU than a client that does nothing. With a status line it is
// redrawn ten times a second.
constexpr std::chrono::milliseconds kReportInterval{500};
constexpr std::chrono::milliseconds kRedrawInterval{100};
// The take's ring: enough for the disk to fall this far behind without a frame lost.
constexpr double kTakeRingSeconds = 2.0;

std::vector<std::string> parameterNames(Plugin& plugin) {
    std::vector<std::string> names;
    const int32_t count = std::min<int32_t>(plugin.record().numParams,
                                            static_cast<int32_t>(StatusBoard::kParameters));
    for (int32_t i = 0; i < count; ++i) {
        names.push_back(plugin.text(effGetParamName, i));
    }
    return names;
}

// The take: its file (replaced safely, as a render's output), the writer, the recorder between
// the audio thread and the disk.
class Take {
public:
    Take(const TakeFile& file, uint32_t sampleRate, size_t channels)
        : target(file.path),
          writer(target, file.format, static_cast<int32_t>(sampleRate), channels),
          recorder(writer, channels, static_cast<size_t>(kTakeRingSeconds * sampleRate)) {}

    TakeRecorder& ring() { return recorder; }

    bool hasNews() const { return recorder.lostFrames() != reportedLost; }

    // Tells of frames lost since the last look.
    void report() {
        const uint64_t lost = recorder.lostFrames();
        if (lost != reportedLost) {
            std::cerr << "kestrune: " << target.path().string() << ": the disk fell behind; "
                      << lost - reportedLost << " frames of the take lost (" << lost
                      << " so far)\n";
            reportedLost = lost;
        }
    }

    // After the client stopped: writes the rest, completes the file and puts it in place. Lost
    // frames are an error, told after the file is saved.
    void save() {
        recorder.finish();
        writer.finish();
        target.commit();
        report();
        if (reportedLost > 0) {
            throw HostError(target.path(), std::to_string(reportedLost) +
                                               " frames lost while recording (the disk fell "
                                               "behind); the rest of the take is saved");
        }
    }

private:
    OutputTarget target;
    AudioFileWriter writer;
    TakeRecorder recorder;
    uint64_t reportedLost = 0;
};

void initialiseBoard(StatusBoard& board, Plugin& plugin, size_t parameters) {
    for (size_t i = 0; i < parameters; ++i) {
        board.noteParameter(i, plugin.parameter(static_cast<int32_t>(i)));
    }
}

void reportOsc(const OscServer& osc) {
    const OscCounts counts = osc.counts();
    std::cerr << "kestrune: OSC: " << counts.received() << " messages, " << counts.handled
              << " handled, " << counts.ignored << " ignored\n";
}

}  // namespace

TakeFile takeFileFor(const std::filesystem::path& path, std::optional<int> bits,
                     const std::filesystem::path& pluginFile) {
    checkOutputPath(path, {pluginFile}, false);
    const OutputFormat format = outputFormatFor(path, bits);
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
        const int probe = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0 && errno == ENXIO) {
            throw HostError(path, "a FIFO that nothing reads yet; start its reader first");
        }
        if (probe >= 0) {
            close(probe);
        }
    }
    return {path, format};
}

void playLive(Plugin& plugin, const LiveOptions& options, const std::optional<TakeFile>& takeFile,
              const StopSignals& signals) {
    LiveClient live(plugin, options.clientName, options.stereoIn);
    const std::vector<std::string> names = parameterNames(plugin);
    StatusBoard board;
    initialiseBoard(board, plugin, names.size());
    const StatusReader status(board, live.counters(), names);
    CommandQueue keyCommands;
    CommandQueue oscCommands;
    std::unique_ptr<Take> take;
    if (takeFile) {
        take = std::make_unique<Take>(*takeFile, live.sampleRate(), live.outputCount());
    }
    // The callback publishes its state only for someone who reads it.
    const bool showStatus = !options.quiet && StatusLine::stderrIsTerminal();
    live.attach({{&keyCommands, &oscCommands},
                 showStatus || options.oscPort ? &board : nullptr,
                 take ? &take->ring() : nullptr});
    // Whichever way this function ends, the callbacks stop before what they use goes away.
    const struct StopFirst {
        LiveClient& client;
        ~StopFirst() { client.stop(); }
    } stopFirst{live};
    std::unique_ptr<OscServer> osc;
    if (options.oscPort) {
        osc = std::make_unique<OscServer>(*options.oscPort, oscCommands, status);
    }
    live.start();
    if (options.connect) {
        reportConnections(live.connectPhysicalPorts());
    }
    std::cout << statusLine(plugin, live) << std::endl;
    if (osc) {
        std::cerr << "kestrune: OSC on UDP port " << osc->port() << "\n";
    }
    const KeyboardMode keyboard;
    KeyReader keys(keyCommands, names.size());
    if (keyboard.active()) {
        keys.start();
    }
    LiveReporter reporter(live.counters());
    bool serverGone = false;
    {
        StatusLine line(showStatus);
        const auto interval = line.shown() ? kRedrawInterval : kReportInterval;
        while (signals.wait(interval) == 0) {
            // The status line is drawn over itself: it is erased only for news to print below
            // it, so that a redraw is one write to the terminal.
            const bool help = keys.takeHelpRequest();
            if (help || reporter.hasNews() || (take && take->hasNews())) {
                line.erase();
                if (help) {
                    std::cerr << keyHelp(names);
                }
                reporter.report();
                if (take) {
                    take->report();
                }
            }
            if (live.counters().serverGone.load()) {
                line.erase();
                serverGone = true;
                break;
            }
            StatusView view = status.take();
            view.takeLostFrames = take ? take->ring().lostFrames() : 0;
            line.draw(statusText(view));
        }
    }
    live.stop();
    reporter.report();
    if (osc) {
        reportOsc(*osc);
    }
    if (take) {
        take->save();
    }
    if (serverGone) {
        throw HostError("the JACK server stopped");
    }
    reporter.summarise();
}

}  // namespace kestrune
