// The URI map a test host offers its plug-ins (urid:map and urid:unmap), and a log (log:log)
// that keeps what the plug-in reports.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kestrune::lv2_test {

// Ids are handed out from 1 in the order URIs are first mapped. The map and unmap features hold
// `this`, so copying is deleted; that also leaves the class without moves.
class UridMap {
public:
    UridMap() = default;
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;

    LV2_URID map(const char* uri) {
        // try_emplace inserts only an absent URI, with the next id as its value: the first URI
        // gets 1, the second 2. A repeated URI returns its old id and adds nothing.
        const auto [entry, added] = ids.try_emplace(uri, static_cast<LV2_URID>(uris.size() + 1));
        if (added) {
            // uris[id - 1] holds the URI for id, so unmap is an index lookup.
            uris.push_back(entry->first);
        }
        return entry->second;
    }
    const char* unmap(LV2_URID id) const {
        // Id 0, which LV2 reserves as no URID, and any id never handed out both answer nullptr.
        return id >= 1 && id <= uris.size() ? uris[id - 1].c_str() : nullptr;
    }

    LV2_URID_Map* mapFeature() { return &mapData; }
    LV2_URID_Unmap* unmapFeature() { return &unmapData; }
    const LV2_Feature* mapFeatureEntry() const { return &mapEntry; }
    const LV2_Feature* unmapFeatureEntry() const { return &unmapEntry; }

private:
    static LV2_URID mapCall(LV2_URID_Map_Handle handle, const char* uri) {
        return static_cast<UridMap*>(handle)->map(uri);
    }
    static const char* unmapCall(LV2_URID_Unmap_Handle handle, LV2_URID id) {
        return static_cast<UridMap*>(handle)->unmap(id);
    }

    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
    // The LV2 structs point back at this object, and the feature entries point at those structs.
    LV2_URID_Map mapData{this, mapCall};
    LV2_URID_Unmap unmapData{this, unmapCall};
    LV2_Feature mapEntry{LV2_URID__map, &mapData};
    LV2_Feature unmapEntry{LV2_URID__unmap, &unmapData};
};

// Keeps every message the plug-in logs, one string each.
class CapturingLog {
public:
    CapturingLog() = default;
    CapturingLog(const CapturingLog&) = delete;
    CapturingLog& operator=(const CapturingLog&) = delete;

    const std::vector<std::string>& messages() const { return lines; }
    void clear() { lines.clear(); }
    const LV2_Feature* featureEntry() const { return &entry; }

private:
    // A va_list can be read only once, so a copy measures the text first. The string is sized to
    // match, and the second vsnprintf writes size + 1 bytes so its terminator lands in the
    // string's own trailing null. A negative size gives an empty line.
    static int vprintfCall(LV2_Log_Handle handle, LV2_URID, const char* format, va_list args) {
        va_list copy;
        va_copy(copy, args);
        const int size = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string line(static_cast<size_t>(size > 0 ? size : 0), '\0');
        std::vsnprintf(line.data(), line.size() + 1, format, args);
        static_cast<CapturingLog*>(handle)->lines.push_back(line);
        return size;
    }
    // The variadic entry gathers its arguments and hands them to vprintfCall.
    static int printfCall(LV2_Log_Handle handle, LV2_URID type, const char* format, ...) {
        va_list args;
        va_start(args, format);
        const int size = vprintfCall(handle, type, format, args);
        va_end(args);
        return size;
    }

    std::vector<std::string> lines;
    LV2_Log_Log log{this, printfCall, vprintfCall};
    LV2_Feature entry{LV2_LOG__log, &log};
};

}  // namespace kestrune::lv2_test
