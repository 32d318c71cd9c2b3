/*
 * Decides which subcommand runs, and turns each command-line mistake it catches into one line on
 * errors that points at that subcommand's help. parseCommandLine splits --set runs with
 * separateSetValues, finds the subcommand by name itself, and answers `help` before CLI11 sees the
 * words. Only then does CLI11 parse. Extras are allowed so that unknown words survive the parse,
 * and leftOverProblem then reports them in the same form as the other mistakes.
 */
#include "host/cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <optional>

#include "host/cli/exit_status.h"

namespace kestrune {

namespace {

constexpr const char* kProgram = "kestrune";

std::vector<std::string> subcommandNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::App* sub : app.get_subcommands({})) {
        names.push_back(sub->get_name());
    }
    return names;
}

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    // Joins with commas and " and " before the last: {a} gives "a", {a, b} gives "a and b", {a, b,
    // c} gives "a, b and c", and no names give an empty string.
    for (size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return text;
}

std::string unknownSubcommand(const CLI::App& app, const std::string& name) {
    return "unknown subcommand '" + name + "' (the subcommands are " +
           listed(subcommandNames(app)) + "; kestrune --help tells more)";
}

// The subcommand the words name: the first word that is not an option, if it is one.
std::string namedSubcommand(const CLI::App& app, const std::vector<std::string>& words) {
    const auto first = std::find_if(words.begin(), words.end(), [](const std::string& word) {
        // A word counts as an option when it starts with '-'. The first other word is the
        // candidate, and if it names no subcommand the result is empty.
        return word.rfind('-', 0) != 0;
    });
    if (first == words.end()) {
        return {};
    }
    const auto names = subcommandNames(app);
    return std::find(names.begin(), names.end(), *first) != names.end() ? *first : std::string();
}

// The words no option or argument took, with the command they were given to.
std::optional<std::string> leftOverProblem(const CLI::App& app) {
    // Without a filter, CLI11 gives only the subcommands the parse selected, so a subcommand's own
    // left-over words are reported before its parent's.
    for (const CLI::App* command : app.get_subcommands()) {
        if (auto problem = leftOverProblem(*command)) {
            return problem;
        }
    }
    const std::vector<std::string> left = app.remaining();
    if (left.empty()) {
        return std::nullopt;
    }
    const std::string& word = left.front();
    // Only the first left-over word is reported, and a lone "-" counts as an argument rather than
    // an option.
    return word.rfind('-', 0) == 0 && word.size() > 1 ? "unknown option '" + word + "'"
                                                      : "unexpected argument '" + word + "'";
}

void allowExtras(CLI::App& app) {
    // Only the app and its direct subcommands get allow_extras.
    app.allow_extras();
    for (CLI::App* sub : app.get_subcommands({})) {
        sub->allow_extras();
    }
}

int printHelpFor(const CLI::App& app, const std::string& topic, std::ostream& out,
                 std::ostream& errors) {
    if (topic.empty()) {
        out << app.help();
        return 0;
    }
    const auto names = subcommandNames(app);
    if (std::find(names.begin(), names.end(), topic) == names.end()) {
        errors << kProgram << ": " << unknownSubcommand(app, topic) << "\n";
        return kUserMistake;
    }
    out << app.get_subcommand(topic)->help(kProgram);
    return 0;
}

}  // namespace

std::string helpPointer(const std::string& subcommand) {
    return std::string(" (") + kProgram + (subcommand.empty() ? "" : " " + subcommand) +
           " --help lists the options)";
}

std::vector<std::string> separateSetValues(std::vector<std::string> words) {
    std::vector<std::string> separated;
    for (size_t i = 0; i < words.size(); ++i) {
        separated.push_back(words[i]);
        const bool setWithValue = words[i].rfind("--set=", 0) == 0;
        if (words[i] != "--set" && !setWithValue) {
            continue;
        }
        size_t next = i + 1;
        // With `--set NAME=V` the next word is its value and is copied unchecked; with
        // `--set=NAME=V` the value is already in the word. For example, --set A=1 B=2 -o x becomes
        // --set A=1 --set B=2 -o x: B=2 holds '=' and has no leading '-', and -o ends the run.
        if (!setWithValue && next < words.size()) {
            separated.push_back(words[next++]);
        }
        for (; next < words.size() && words[next].rfind('-', 0) != 0 &&
               words[next].find('=') != std::string::npos;
             ++next) {
            separated.push_back("--set");
            separated.push_back(words[next]);
        }
        // next is past every word consumed, so the loop's ++i resumes at the word that ended the
        // run.
        i = next - 1;
    }
    return separated;
}

CommandLine parseCommandLine(CLI::App& app, const std::vector<std::string>& words,
                             std::ostream& out, std::ostream& errors) {
    app.name(kProgram);
    // Answered before CLI11 parses, which would take the subcommand named as the one to run.
    app.add_subcommand("help", "Show the options of a subcommand: kestrune help SUBCOMMAND");
    app.set_version_flag("--version", std::string(kProgram) + " " + KESTRUNE_VERSION);
    app.footer(
        "kestrune SUBCOMMAND --help, or kestrune help SUBCOMMAND, lists a subcommand's options.");
    allowExtras(app);

    const std::vector<std::string> separated = separateSetValues(words);
    const std::string subcommand = namedSubcommand(app, separated);
    const auto mistake = [&](const std::string& problem) {
        errors << kProgram << ": " << problem << helpPointer(subcommand) << "\n";
        return CommandLine{nullptr, kUserMistake};
    };
    const auto firstWord =
        std::find_if(separated.begin(), separated.end(),
                     [](const std::string& word) { return word.rfind('-', 0) != 0; });
    // A non-option word that names no subcommand is reported without a help pointer, since no
    // subcommand is known.
    if (firstWord != separated.end() && subcommand.empty()) {
        errors << kProgram << ": " << unknownSubcommand(app, *firstWord) << "\n";
        return {nullptr, kUserMistake};
    }
    if (subcommand == "help") {
        const auto topic =
            std::find_if(firstWord + 1, separated.end(),
                         [](const std::string& word) { return word.rfind('-', 0) != 0; });
        return {nullptr,
                printHelpFor(app, topic == separated.end() ? std::string() : *topic, out, errors)};
    }
    // CLI11's vector form of parse takes the arguments in reverse order, last word first.
    std::vector<std::string> reversed(separated.rbegin(), separated.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return {nullptr, 0};
    } catch (const CLI::Success& success) {
        return {nullptr, app.exit(success, out, errors)};
    } catch (const CLI::ParseError& error) {
        return mistake(error.what());
    }
    if (auto problem = leftOverProblem(app)) {
        return mistake(*problem);
    }
    // Reached when the words held no non-option word at all.
    if (subcommand.empty()) {
        return mistake("a subcommand is required: " + listed(subcommandNames(app)));
    }
    return {app.get_subcommand(subcommand), 0};
}

}  // namespace kestrune
