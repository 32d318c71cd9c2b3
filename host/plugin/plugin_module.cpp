#include "host/plugin/plugin_module.h"

#include <dlfcn.h>

#include <string>

#include "host/common/host_error.h"

namespace kestrune {

namespace {

std::string loaderError() {
    const char* reason = dlerror();
    return reason != nullptr ? reason : "unknown reason";
}

PluginEntryProc findEntry(void* handle) {
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (void* symbol = dlsym(handle, name)) {
            return reinterpret_cast<PluginEntryProc>(symbol);
        }
    }
    return nullptr;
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
    if (!std::filesystem::exists(file, error)) {
        throw HostError(file, "no such plug-in file");
    }
    // An absolute path, so that the loader does not search its own folders instead.
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw HostError(file, "the plug-in cannot be loaded: " + loaderError());
    }
    entryPoint = findEntry(handle);
    if (entryPoint == nullptr) {
        dlclose(handle);
        throw HostError(file, "not a VST 2 plug-in: it exports neither VSTPluginMain nor main");
    }
}

PluginModule::~PluginModule() { dlclose(handle); }

}  // namespace kestrune
