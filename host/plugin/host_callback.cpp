/*
 * Answers the calls a VST 2 plug-in makes back into the host. Each HostContextBinding maps an
 * effect record to its HostContext in a map guarded by one mutex. hostCallback looks up the
 * context by the record it is given. When no binding matches, the thread-local context set by a
 * PendingHostContext answers, and without one the defaults of HostContext answer.
 */
#include "host/plugin/host_callback.h"

#include <cstring>
#include <map>
#include <mutex>

namespace kestrune {

namespace {

constexpr const char* kVendorName = "Kestrune";
constexpr const char* kProductName = "kestrune";
constexpr size_t kHostTextSize = 64;  // the host's name buffers hold 64 bytes

std::mutex& bindingsLock() {
    static std::mutex lock;
    return lock;
}

std::map<const AEffect*, HostContext*>& bindings() {
    static std::map<const AEffect*, HostContext*> contexts;
    return contexts;
}

thread_local HostContext* pendingContext = nullptr;

HostContext contextFor(const AEffect* effect) {
    {
        // The context is copied out under the lock, so an update() on another thread never hands
        // out a half-written value.
        const std::lock_guard<std::mutex> guard(bindingsLock());
        const auto found = bindings().find(effect);
        if (found != bindings().end()) {
            return *found->second;
        }
    }
    // Without a binding or a pending context, the answer is the defaults: 44100 Hz and 512 frames.
    return pendingContext != nullptr ? *pendingContext : HostContext{};
}

intptr_t copyName(void* ptr, const char* name) {
    if (ptr == nullptr) {
        return 0;
    }
    // At most 63 bytes are copied and the 64-byte buffer is always terminated; the return of 1
    // says the name was given.
    std::strncpy(static_cast<char*>(ptr), name, kHostTextSize - 1);
    static_cast<char*>(ptr)[kHostTextSize - 1] = '\0';
    return 1;
}

intptr_t canDo(const void* ptr) {
    if (ptr == nullptr) {
        return 0;
    }
    const char* text = static_cast<const char*>(ptr);
    return std::strcmp(text, "sendVstEvents") == 0 || std::strcmp(text, "sendVstMidiEvent") == 0
               ? 1
               : 0;
}

}  // namespace

intptr_t VST_CALL hostCallback(AEffect* effect, int32_t opcode, int32_t, intptr_t, void* ptr,
                               float) {
    switch (opcode) {
    case audioMasterVersion: return kHostVersion;
    // The rate is truncated to an integer: 44100.0f answers 44100.
    case audioMasterGetSampleRate: return static_cast<intptr_t>(contextFor(effect).sampleRate);
    case audioMasterGetBlockSize: return contextFor(effect).blockSize;
    case audioMasterWantMidi: return 1;
    case audioMasterGetVendorString: return copyName(ptr, kVendorName);
    case audioMasterGetProductString: return copyName(ptr, kProductName);
    case audioMasterGetVendorVersion: return 1;
    case audioMasterCanDo: return canDo(ptr);
    default: return 0;
    }
}

HostContextBinding::HostContextBinding(const AEffect* boundEffect, HostContext& boundContext)
    : effect(boundEffect), context(boundContext) {
    const std::lock_guard<std::mutex> guard(bindingsLock());
    // A second binding for the same record replaces the first in the map.
    bindings()[effect] = &context;
}

HostContextBinding::~HostContextBinding() {
    const std::lock_guard<std::mutex> guard(bindingsLock());
    bindings().erase(effect);
}

void HostContextBinding::update(const HostContext& values) {
    const std::lock_guard<std::mutex> guard(bindingsLock());
    context = values;
}

// The previous pending context is kept so that nested scopes restore it when they end.
PendingHostContext::PendingHostContext(HostContext& context) : previous(pendingContext) {
    pendingContext = &context;
}

PendingHostContext::~PendingHostContext() { pendingContext = previous; }

}  // namespace kestrune
