/*
 * Runs one command and turns how it ended into the process status, writing at most one line to
 * errors. The catch order matters, since each handler takes only what the handlers above it let
 * through.
 */
#include "host/cli/exit_status.h"

#include <exception>

#include "host/common/command_end.h"
#include "host/common/host_error.h"
#include "host/common/stop_signals.h"

namespace kestrune {

namespace {

int reportStop(int signal, std::ostream& errors) {
    errors << "kestrune: stopped by " << signalName(signal) << "\n";
    // For example, SIGINT, signal 2, gives 130.
    return 128 + signal;
}

}  // namespace

int runCommand(const std::function<void()>& command, std::ostream& errors) {
    try {
        command();
        return 0;
    } catch (const Interrupted& stop) {
        return reportStop(stop.signal(), errors);
    } catch (const AlreadyReported& failure) {
        // Its message was already written, so only its status is passed on.
        return failure.status();
    } catch (const HostError& mistake) {
        // A system call cut short by a stop signal fails too: the signal is what happened.
        if (const int stop = stopSignalReceived(); stop != 0) {
            return reportStop(stop, errors);
        }
        errors << "kestrune: " << mistake.what() << "\n";
        return kUserMistake;
    } catch (const std::exception& fault) {
        // As for HostError, a failure while a stop signal is pending is reported as that stop.
        if (const int stop = stopSignalReceived(); stop != 0) {
            return reportStop(stop, errors);
        }
        errors << "kestrune: internal error: " << fault.what() << "\n";
    } catch (...) {
        errors << "kestrune: internal error: an exception of unknown type\n";
    }
    return kInternalError;
}

}  // namespace kestrune
