/*
 * Finds plug-in libraries on disk: builds the list of folders to search, resolves a name or path
 * to one library, and lists every library in a set of folders. A plug-in is either a .so file
 * directly in a folder or a .vst folder that holds its library. findPlugin searches the folders in
 * order, so an earlier folder wins. allPlugins keeps only the first of several libraries that
 * resolve to the same real file.
 */
#include "host/plugin/plugin_search.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "host/common/host_error.h"

namespace kestrune {

namespace {

// Splits a colon-separated list and skips empty entries, so "/x::/y:" gives /x and /y.
void appendPathList(std::vector<std::filesystem::path>& folders, const char* list) {
    if (list == nullptr) {
        return;
    }
    std::string remaining = list;
    while (!remaining.empty()) {
        const size_t colon = remaining.find(':');
        const std::string folder = remaining.substr(0, colon);
        if (!folder.empty()) {
            folders.emplace_back(folder);
        }
        remaining = colon == std::string::npos ? std::string{} : remaining.substr(colon + 1);
    }
}

bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    // Any error, such as a missing path, counts as false; the same holds for isFolder.
    return std::filesystem::is_regular_file(path, error);
}

bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool endsIn(const std::filesystem::path& path, const char* extension) {
    return path.extension() == extension;
}

// The libraries directly inside a folder, in name order.
std::vector<std::filesystem::path> librariesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> libraries;
    std::error_code error;
    // A folder that cannot be read leaves the loop empty, so it simply adds nothing.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (endsIn(entry.path(), ".so") && isFile(entry.path())) {
            libraries.push_back(entry.path());
        }
    }
    // Sorting makes the order independent of the order in which the directory lists its entries.
    std::sort(libraries.begin(), libraries.end());
    return libraries;
}

std::string listOf(const std::vector<std::filesystem::path>& folders) {
    std::string list;
    for (const auto& folder : folders) {
        list += (list.empty() ? "" : ", ") + folder.string();
    }
    return list;
}

}  // namespace

// The order is the search priority: the executable's folder and lib/vst beside it, then the
// VST_PATH entries, ~/.vst, and the system folders. An executable in /opt/k/bin gives /opt/k/bin
// and /opt/k/lib/vst first.
std::vector<std::filesystem::path> pluginSearchFolders(
    const std::filesystem::path& executableFolder) {
    std::vector<std::filesystem::path> folders;
    if (!executableFolder.empty()) {
        folders.push_back(executableFolder);
        folders.push_back(executableFolder.parent_path() / "lib" / "vst");
    }
    appendPathList(folders, std::getenv("VST_PATH"));
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folders.push_back(std::filesystem::path(home) / ".vst");
    }
    folders.emplace_back("/usr/local/lib/vst");
    folders.emplace_back("/usr/lib/vst");
    return folders;
}

std::filesystem::path bundleLibrary(const std::filesystem::path& bundle) {
    // A bundle foo.vst is first checked for foo.vst/foo.so; only when that file is missing must
    // the folder hold exactly one library.
    const std::filesystem::path named = bundle / (bundle.stem().string() + ".so");
    if (isFile(named)) {
        return named;
    }
    const std::vector<std::filesystem::path> libraries = librariesIn(bundle);
    if (libraries.size() != 1) {
        throw HostError(bundle, libraries.empty()
                                    ? "a plug-in folder without a library (.so) in it"
                                    : "a plug-in folder with several libraries in it: name one");
    }
    return libraries.front();
}

std::filesystem::path findPlugin(const std::string& nameOrPath,
                                 const std::vector<std::filesystem::path>& folders) {
    const std::filesystem::path given(nameOrPath);
    // Anything with a slash, or anything that exists as given relative to the working folder, is
    // taken as a path and is not searched for; a folder is treated as a bundle.
    if (nameOrPath.find('/') != std::string::npos || isFile(given) || isFolder(given)) {
        return isFolder(given) ? bundleLibrary(given) : given;
    }
    for (const auto& folder : folders) {
        // In each folder the name is tried as given, then with .so, then as a .vst bundle, before
        // the search moves on to the next folder.
        for (const std::string& file : {nameOrPath, nameOrPath + ".so"}) {
            if (isFile(folder / file)) {
                return folder / file;
            }
        }
        if (isFolder(folder / (nameOrPath + ".vst"))) {
            return bundleLibrary(folder / (nameOrPath + ".vst"));
        }
    }
    throw HostError(given, "no such plug-in (looked in " + listOf(folders) + ")");
}

std::vector<std::filesystem::path> allPlugins(const std::vector<std::filesystem::path>& folders) {
    std::vector<std::filesystem::path> plugins;
    std::set<std::filesystem::path> seen;
    const auto add = [&](const std::filesystem::path& library) {
        std::error_code error;
        // Duplicates are judged by canonical path, so a symlink and its target count once; when
        // canonical fails, the path itself is the key.
        const std::filesystem::path real = std::filesystem::canonical(library, error);
        if (seen.insert(error ? library : real).second) {
            plugins.push_back(library);
        }
    };
    for (const auto& folder : folders) {
        std::vector<std::filesystem::path> bundles;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (endsIn(entry.path(), ".vst") && isFolder(entry.path())) {
                bundles.push_back(entry.path());
            }
        }
        // A folder's own libraries and those in its bundles are sorted together, while the folders
        // themselves keep their order.
        std::vector<std::filesystem::path> found = librariesIn(folder);
        for (const auto& bundle : bundles) {
            const std::vector<std::filesystem::path> inside = librariesIn(bundle);
            found.insert(found.end(), inside.begin(), inside.end());
        }
        std::sort(found.begin(), found.end());
        std::for_each(found.begin(), found.end(), add);
    }
    return plugins;
}

std::filesystem::path executableFolder() {
    std::error_code error;
    // An empty path when /proc/self/exe cannot be read; pluginSearchFolders then adds no
    // executable folder.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path{} : self.parent_path();
}

}  // namespace kestrune
