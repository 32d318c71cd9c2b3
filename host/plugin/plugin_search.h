// Where a plug-in named on the command line is found. A path (anything with a '/', or an existing
// file or folder) is taken as it is; a bare name is looked up as NAME, NAME.so or the folder
// NAME.vst in, in this order: the executable's own folder (a build tree), PREFIX/lib/vst beside an
// installed PREFIX/bin, the folders of VST_PATH, ~/.vst, /usr/local/lib/vst and /usr/lib/vst.
// A plug-in folder (`NAME.vst/`, as some packages install them) stands for the library inside
// it: NAME.so, or the only .so there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kestrune {

inline constexpr const char* kDefaultPluginName = "KestruneVSTi";

std::vector<std::filesystem::path> pluginSearchFolders(
    const std::filesystem::path& executableFolder);

std::filesystem::path findPlugin(const std::string& nameOrPath,
                                 const std::vector<std::filesystem::path>& folders);

// The library a plug-in folder holds.
std::filesystem::path bundleLibrary(const std::filesystem::path& bundle);

// Every library in the folders and in the plug-in folders inside them, each file once, in the
// folders' order and by name within each.
std::vector<std::filesystem::path> allPlugins(const std::vector<std::filesystem::path>& folders);

// The folder of the running program.
std::filesystem::path executableFolder();

}  // namespace kestrune
