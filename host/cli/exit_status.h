// How the program ends a command: status 0 when it ran; status 2 for a user's mistake (a
// HostError: bad input, a missing or unreadable file, a plug-in that will not load or that
// crashed), with its message; 128 + the signal for a stop signal (130 SIGINT, 143 SIGTERM, 129
// SIGHUP); the status a child process reported its failure with, passed on; status 70
// (EX_SOFTWARE) for a fault of ours (any other exception), told as an internal error. Either
// failure is one line on `errors`.
#pragma once

#include <functional>
#include <ostream>

namespace kestrune {

inline constexpr int kUserMistake = 2;
inline constexpr int kInternalError = 70;

int runCommand(const std::function<void()>& command, std::ostream& errors);

}  // namespace kestrune
