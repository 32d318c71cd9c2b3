/*
 * Opens a plug-in's library by its absolute path with dlopen and finds its entry point, throwing
 * HostError with the loader's reason when a step fails. Opening and closing the library both run
 * under a WatchedCall, so a library whose load or unload code hangs is reported under those
 * activity texts. The text describing the entry point's activity is stored next to it, for callers
 * that watch the entry point's call.
 */
#include "host/plugin/plugin_module.h"

#include <dlfcn.h>

#include <string>

#include "host/common/host_error.h"
#include "host/plugin/call_watch.h"

namespace kestrune {

namespace {

std::string loaderError() {
    // dlerror can answer null when no error is pending.
    const char* reason = dlerror();
    return reason != nullptr ? reason : "unknown reason";
}

struct EntryPoint {
    PluginEntryProc function = nullptr;
    const char* activity = nullptr;  // for the call watch
};

EntryPoint findEntry(void* handle) {
    struct Name {
        const char* symbol;
        const char* activity;
    };
    // VSTPluginMain is tried before main, so a library that exports both is entered through
    // VSTPluginMain.
    for (const Name name :
         {Name{"VSTPluginMain", "answer VSTPluginMain"}, Name{"main", "answer main"}}) {
        if (void* symbol = dlsym(handle, name.symbol)) {
            return {reinterpret_cast<PluginEntryProc>(symbol), name.activity};
        }
    }
    return {};
}

// Fails where a relative path has no folder to start from (the working folder was removed).
std::filesystem::path absolutePath(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        throw HostError(path, "cannot tell where the plug-in file is: " + error.message());
    }
    return absolute;
}

}  // namespace

PluginModule::PluginModule(const std::filesystem::path& path) : file(absolutePath(path)) {
    std::error_code error;
    // Checked first so that a missing file gets its own message rather than the loader's; an error
    // from exists also counts as missing.
    if (!std::filesystem::exists(file, error)) {
        throw HostError(file, "no such plug-in file");
    }
    // An absolute path, so that the loader does not search its own folders instead.
    {
        const WatchedCall loading("finish loading its library");
        // RTLD_NOW resolves every symbol here, under the watch, rather than at the first call into
        // the plug-in. RTLD_LOCAL keeps the plug-in's symbols out of lookups made for other
        // libraries.
        handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (handle == nullptr) {
        throw HostError(file, "the plug-in cannot be loaded: " + loaderError());
    }
    const EntryPoint entry = findEntry(handle);
    entryPoint = entry.function;
    entryName = entry.activity;
    if (entryPoint == nullptr) {
        // Closed here because a constructor that throws never runs the destructor.
        dlclose(handle);
        throw HostError(file, "not a VST 2 plug-in: it exports neither VSTPluginMain nor main");
    }
}

PluginModule::~PluginModule() {
    const WatchedCall unloading("finish unloading its library");
    // The handle is never null here, since the constructor throws whenever it could not open the
    // library.
    dlclose(handle);
}

}  // namespace kestrune
