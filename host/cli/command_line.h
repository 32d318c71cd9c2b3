// The command line before and around CLI11: which subcommand runs, and one message for every
// mistake that names it and points at that subcommand's help page. `kestrune help [SUBCOMMAND]`
// and `--version` are answered here.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}  // namespace CLI

namespace kestrune {

// " (kestrune render --help lists the options)", or the program's own help without a subcommand.
std::string helpPointer(const std::string& subcommand);

// `--set A=1 B=2` as `--set A=1 --set B=2`: after a --set and its value, the words that hold '='
// and do not start with '-' are further settings; the first other word ends them.
std::vector<std::string> separateSetValues(std::vector<std::string> words);

struct CommandLine {
    const CLI::App* command = nullptr;  // the subcommand to run, or none
    int status = 0;                     // when there is none: 0 after help or the version
};

// Parses `words` (the arguments after the program's name) into `app`, whose subcommands are set
// up; adds the `help` subcommand and the --version flag. Help and the version go to `out`,
// mistakes to `errors` as one line.
CommandLine parseCommandLine(CLI::App& app, const std::vector<std::string>& words,
                             std::ostream& out, std::ostream& errors);

}  // namespace kestrune
