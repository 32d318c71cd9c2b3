/*
 * Builds a StatusView from the status board and the client's counters, then turns it into the
 * status line's text. `take` empties the board's peaks as it reads them, turns frame counts into
 * seconds at the current sample rate, and fills the parameters before naming the last event, since
 * a parameter event's text reads its name and value from the view. `statusText` writes two lines
 * from the finished view.
 */
#include "host/live/status_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kestrune {

namespace {

// Minutes are truncated and the remainder is padded to four characters: 65.2 s gives 1 minute and
// 5.2, so "1:05.2".
std::string clockText(double seconds) {
    const auto minutes = static_cast<long long>(seconds / 60.0);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%04.1f", minutes,
                  seconds - 60.0 * static_cast<double>(minutes));
    return text;
}

std::string valueText(float value) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

}  // namespace

StatusReader::StatusReader(StatusBoard& status, const LiveCounters& counts,
                           std::vector<std::string> parameterNames)
    : board(status), counters(counts) {
    // Names beyond the board's three are ignored; fewer names mean fewer parameters shown.
    for (size_t i = 0; i < parameterNames.size() && i < StatusBoard::kParameters; ++i) {
        names.push_back(parameterKey(parameterNames[i]));
    }
}

StatusView StatusReader::take() const {
    StatusView view;
    // A rate of 0 becomes 1, so that nothing divides by zero.
    const double rate = std::max<uint32_t>(counters.sampleRate.load(), 1);
    view.seconds = static_cast<double>(board.frames()) / rate;
    view.inputPeak = board.takeInputPeak();
    view.outputPeak = board.takeOutputPeak();
    view.xruns = counters.xruns.load();
    view.recording = board.isRecording();
    // The parameters must be in the view before `eventText` below reads them.
    for (size_t i = 0; i < names.size(); ++i) {
        view.parameters.push_back({names[i], board.parameter(i)});
    }
    view.lastCommand = eventText(board.lastEventKind(), view);
    view.lastCommandSeconds = static_cast<double>(board.lastEventFrame()) / rate;
    return view;
}

std::string eventText(StatusEvent event, const StatusView& view) {
    switch (event.kind) {
    case StatusEvent::Kind::command:
        // A place outside the table gives "", which `statusText` shows as no last command.
        return event.which < kLoopCommands.size() ? std::string(kLoopCommands[event.which].name)
                                                  : std::string();
    case StatusEvent::Kind::parameter:
        return event.which < view.parameters.size()
                   ? view.parameters[event.which].name + " " +
                         valueText(view.parameters[event.which].value)
                   : std::string("parameter");
    case StatusEvent::Kind::sustainDown: return "sustain down";
    case StatusEvent::Kind::sustainUp: return "sustain up";
    case StatusEvent::Kind::loopLength: return "loop-length " + std::to_string(event.which);
    case StatusEvent::Kind::none: break;
    }
    return "";
}

// Each run of other characters becomes one '-', none at the start, and trailing ones are cut:
// "Loop  Mix!" gives "loop-mix".
std::string parameterKey(const std::string& name) {
    std::string key;
    for (const char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!key.empty() && key.back() != '-') {
            key += '-';
        }
    }
    while (!key.empty() && key.back() == '-') {
        key.pop_back();
    }
    return key;
}

std::string decibelText(float peak) {
    // Written as a negation so that zero, negatives and NaN all give "-inf"; 0.5 gives
    // 20·log10(0.5), "-6.0".
    if (!(peak > 0.0f)) {
        return "-inf";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 20.0 * std::log10(static_cast<double>(peak)));
    return text;
}

std::string statusText(const StatusView& view) {
    std::string text = clockText(view.seconds);
    text.append("  in ").append(decibelText(view.inputPeak));
    text.append("  out ").append(decibelText(view.outputPeak)).append(" dBFS");
    text.append("  xruns ").append(std::to_string(view.xruns));
    text.append(view.recording ? "  REC" : "  play");
    if (!view.lastCommand.empty()) {
        text.append("  last ").append(view.lastCommand).append(" at ");
        text.append(clockText(view.lastCommandSeconds));
    }
    text.append("\n");
    for (const StatusView::Parameter& parameter : view.parameters) {
        text.append(parameter.name).append(" ").append(valueText(parameter.value)).append("  ");
    }
    if (view.takeLostFrames > 0) {
        text.append("take: ").append(std::to_string(view.takeLostFrames)).append(" frames lost");
    }
    // Removes the two spaces after the last parameter.
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

}  // namespace kestrune
