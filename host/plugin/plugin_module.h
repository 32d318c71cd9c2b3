// A plug-in's shared library, opened with the dynamic loader, and its entry point
// (`VSTPluginMain`, or `main` in older plug-ins).
#pragma once

#include <filesystem>

#include "frame/vst2.h"

namespace kestrune {

using PluginEntryProc = AEffect*(VST_CALL*)(audioMasterCallback);

class PluginModule {
public:
    // Errors carry the loader's own reason.
    explicit PluginModule(const std::filesystem::path& path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    const std::filesystem::path& path() const { return file; }
    PluginEntryProc entry() const { return entryPoint; }
    // "answer VSTPluginMain": what a call of the entry point waits for.
    const char* entryActivity() const { return entryName; }

private:
    std::filesystem::path file;
    void* handle = nullptr;
    PluginEntryProc entryPoint = nullptr;
    const char* entryName = nullptr;
};

}  // namespace kestrune
