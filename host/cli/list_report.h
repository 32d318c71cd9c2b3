// What `kestrune list` tells of each plug-in, as text for people or JSON for programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrune {

struct ListedPlugin {
    std::string path;
    std::string problem;  // why it could not be described (crashed, not a plug-in); empty if it was
    std::string name;
    std::string vendor;
    int32_t uniqueId = 0;
    int32_t inputs = 0;
    int32_t outputs = 0;
};

// The description a child process sends of a loaded plug-in, and the parent's reading of it.
std::string encodeListing(const ListedPlugin& plugin);
ListedPlugin decodeListing(const std::string& path, const std::string& text);

std::string textListing(const std::vector<ListedPlugin>& plugins);
std::string jsonListing(const std::vector<ListedPlugin>& plugins);

}  // namespace kestrune
