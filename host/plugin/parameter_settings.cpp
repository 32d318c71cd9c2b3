/*
 * Parses --set NAME=VALUE arguments, finds the parameter each one names on a loaded plug-in and
 * sets it, and checks a program number before selecting it. Names come from asking the plug-in for
 * each parameter through effGetParamName, trimmed of spaces and tabs. Faults in the argument text
 * throw HostError tagged "--set", and faults against the plug-in throw HostError tagged with its
 * path.
 */
#include "host/plugin/parameter_settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "frame/vst2.h"
#include "host/common/host_error.h"
#include "host/plugin/plugin.h"

namespace kestrune {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    // Only spaces and tabs count as blanks, and text that is all blanks becomes empty.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::optional<int32_t> asIndex(const std::string& text) {
    int32_t index = -1;
    // from_chars accepts a leading minus sign but no plus or blanks, and must use every character:
    // "3x" is not an index and is looked up as a name.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return index;
}

std::string parameterList(Plugin& plugin) {
    std::string list;
    for (int32_t index = 0; index < plugin.record().numParams; ++index) {
        list += (list.empty() ? "" : ", ") + trimmed(plugin.text(effGetParamName, index));
    }
    return list.empty() ? "it has none" : "it has: " + list;
}

}  // namespace

ParameterSetting parseParameterSetting(const std::string& text) {
    // The last '=' splits the text, so "a=b=0.5" names the parameter "a=b".
    const size_t equals = text.rfind('=');
    if (equals == std::string::npos || trimmed(text.substr(0, equals)).empty()) {
        throw HostError("--set", "'" + text + "' is not NAME=VALUE");
    }
    const std::string valueText = trimmed(text.substr(equals + 1));
    float value = 0.0f;
    const auto [end, error] =
        std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
    // Trailing text, empty text, NaN, infinity and anything outside 0..1 are all rejected.
    if (error != std::errc{} || end != valueText.data() + valueText.size() || valueText.empty() ||
        !std::isfinite(value) || value < 0.0f || value > 1.0f) {
        throw HostError("--set", "'" + valueText + "' is not a parameter value from 0 to 1");
    }
    return {trimmed(text.substr(0, equals)), value};
}

int32_t findParameter(Plugin& plugin, const std::string& nameOrIndex) {
    const int32_t count = plugin.record().numParams;
    // Text that reads as a number is always taken as an index and never matched against names.
    if (const auto index = asIndex(nameOrIndex)) {
        if (*index < 0 || *index >= count) {
            throw HostError(plugin.path(), "no parameter " + nameOrIndex + " (it has " +
                                               std::to_string(count) + ")");
        }
        return *index;
    }
    std::optional<int32_t> caseless;
    for (int32_t index = 0; index < count; ++index) {
        const std::string name = trimmed(plugin.text(effGetParamName, index));
        if (name == nameOrIndex) {
            return index;
        }
        // Only the first caseless match is kept, and it is used only when no name matches exactly.
        if (!caseless && lowerCase(name) == lowerCase(nameOrIndex)) {
            caseless = index;
        }
    }
    if (caseless) {
        return *caseless;
    }
    throw HostError(plugin.path(),
                    "no parameter named '" + nameOrIndex + "' (" + parameterList(plugin) + ")");
}

void applyParameterSettings(Plugin& plugin, const std::vector<ParameterSetting>& settings) {
    for (const ParameterSetting& setting : settings) {
        // Settings apply in order, so a later setting for the same parameter wins.
        plugin.setParameter(findParameter(plugin, setting.parameter), setting.value);
    }
}

void selectProgram(Plugin& plugin, int32_t program) {
    const int32_t count = plugin.record().numPrograms;
    if (program < 0 || program >= count) {
        throw HostError(plugin.path(), "no program " + std::to_string(program) + " (it has " +
                                           std::to_string(count) + ", from 0)");
    }
    // The program number goes in the value argument, with index 0.
    plugin.dispatch(effSetProgram, 0, program);
}

}  // namespace kestrune
