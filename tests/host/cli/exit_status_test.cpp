// How a command's outcome becomes the program's exit status and its one line on stderr.
#include "host/cli/exit_status.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>
#include <stdexcept>

#include "host/common/host_error.h"

namespace kestrune {

namespace {

// One command and what runCommand must make of it: the status it returns and everything it writes
// to the stream.
struct Outcome {
    const char* what;
    std::function<void()> command;
    int status;
    std::string message;
};

void PrintTo(const Outcome& outcome, std::ostream* out) { *out << outcome.what; }

class ExitStatus : public testing::TestWithParam<Outcome> {};

TEST_P(ExitStatus, TellsAUsersMistakeFromAFaultOfOurs) {
    std::ostringstream errors;
    // runCommand writes to the stream it is given, so the test reads that text instead of the
    // process's stderr.
    EXPECT_EQ(runCommand(GetParam().command, errors), GetParam().status);
    EXPECT_EQ(errors.str(), GetParam().message);
}

// Only HostError gives 2, its two parts joined by ": "; any other exception, standard or not,
// gives 70 and "internal error: " followed by its what() text or, for a thrown non-exception, a
// fixed phrase.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ExitStatus,
    testing::Values(
        Outcome{"success", [] {}, 0, ""},
        Outcome{"user's mistake", [] { throw HostError("in.wav", "no such audio file"); }, 2,
                "kestrune: in.wav: no such audio file\n"},
        Outcome{"broken invariant", [] { throw std::logic_error("frames went backwards"); }, 70,
                "kestrune: internal error: frames went backwards\n"},
        Outcome{"other runtime error", [] { throw std::runtime_error("vector too long"); }, 70,
                "kestrune: internal error: vector too long\n"},
        Outcome{"out of memory", [] { throw std::bad_alloc(); }, 70,
                "kestrune: internal error: std::bad_alloc\n"},
        Outcome{"not an exception class", [] { throw 42; }, 70,
                "kestrune: internal error: an exception of unknown type\n"}));

}  // namespace

}  // namespace kestrune
