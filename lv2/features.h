// Looks up what a host passes in its feature array.
#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace kestrune::lv2 {

// The data of the first feature with this URI, or null when the host does not offer it.
template <typename Data>
Data* featureData(const LV2_Feature* const* features, const char* uri) {
    for (const LV2_Feature* const* feature = features; feature && *feature; ++feature) {
        if (std::strcmp((*feature)->URI, uri) == 0) {
            return static_cast<Data*>((*feature)->data);
        }
    }
    return nullptr;
}

}  // namespace kestrune::lv2
