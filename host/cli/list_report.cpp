/*
 * Turns the description of one plug-in into six lines of text and back, and writes a whole listing
 * either as indented text for people or as a JSON array. encodeListing and decodeListing are a
 * pair: the order in which fields are written is the order in which they are read, so a change to
 * one must be made in the other. A ListedPlugin whose problem is not empty is shown with its path
 * and problem only; its other fields are left out of both listings.
 */
#include "host/cli/list_report.h"

#include <sstream>

#include "host/cli/info_report.h"
#include "host/plugin/plugin_info.h"

namespace kestrune {

namespace {

// std::stol throws on text that is empty, not a number or too large for long, and each of these
// cases gives `otherwise`: "1234" gives 1234, "" gives 0.
int32_t numberOr(const std::string& text, int32_t otherwise) {
    try {
        return static_cast<int32_t>(std::stol(text));
    } catch (const std::exception&) {
        return otherwise;
    }
}

}  // namespace

// One field a line: the texts come through Plugin::askText, which leaves no line break in them.
std::string encodeListing(const ListedPlugin& plugin) {
    std::ostringstream out;
    out << plugin.problem << "\n"
        << plugin.name << "\n"
        << plugin.vendor << "\n"
        << plugin.uniqueId << "\n"
        << plugin.inputs << "\n"
        << plugin.outputs << "\n";
    return out.str();
}

// A line missing from the text leaves its field empty, so a short text gives empty strings and,
// through numberOr, zeros for the three number fields.
ListedPlugin decodeListing(const std::string& path, const std::string& text) {
    std::istringstream in(text);
    std::string fields[6];
    for (std::string& field : fields) {
        std::getline(in, field);
    }
    ListedPlugin plugin;
    plugin.path = path;
    plugin.problem = fields[0];
    plugin.name = fields[1];
    plugin.vendor = fields[2];
    plugin.uniqueId = numberOr(fields[3], 0);
    plugin.inputs = numberOr(fields[4], 0);
    plugin.outputs = numberOr(fields[5], 0);
    return plugin;
}

// Each plug-in gets its path on one line and an indented line below it, with the vendor in
// parentheses only when there is one. The count at the end includes the plug-ins that have a
// problem.
std::string textListing(const std::vector<ListedPlugin>& plugins) {
    std::ostringstream out;
    for (const ListedPlugin& plugin : plugins) {
        out << plugin.path << "\n";
        if (!plugin.problem.empty()) {
            out << "  " << plugin.problem << "\n";
            continue;
        }
        out << "  " << plugin.name << (plugin.vendor.empty() ? "" : " (" + plugin.vendor + ")")
            << ", id '" << fourCharacters(plugin.uniqueId) << "' " << hexId(plugin.uniqueId) << ", "
            << plugin.inputs << " in, " << plugin.outputs << " out\n";
    }
    out << plugins.size() << " plug-in(s)\n";
    return out.str();
}

std::string jsonListing(const std::vector<ListedPlugin>& plugins) {
    std::ostringstream out;
    out << "[";
    for (size_t i = 0; i < plugins.size(); ++i) {
        const ListedPlugin& plugin = plugins[i];
        // The separator goes before each entry ("\n" for the first, ",\n" for the others), so no
        // comma is left after the last one.
        out << (i == 0 ? "\n" : ",\n") << "  {\"path\": " << jsonString(plugin.path);
        if (!plugin.problem.empty()) {
            out << ", \"error\": " << jsonString(plugin.problem) << "}";
            continue;
        }
        out << ", \"name\": " << jsonString(plugin.name)
            << ", \"vendor\": " << jsonString(plugin.vendor)
            << ", \"uniqueId\": {\"chars\": " << jsonString(fourCharacters(plugin.uniqueId))
            << ", \"hex\": " << jsonString(hexId(plugin.uniqueId))
            << ", \"value\": " << static_cast<uint32_t>(plugin.uniqueId) << "}"
            << ", \"inputs\": " << plugin.inputs << ", \"outputs\": " << plugin.outputs << "}";
    }
    // An empty list prints as "[]"; otherwise the closing bracket goes on its own line.
    out << (plugins.empty() ? "]\n" : "\n]\n");
    return out.str();
}

}  // namespace kestrune
